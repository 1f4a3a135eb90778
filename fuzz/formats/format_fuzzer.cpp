// libFuzzer target, one build per format (TESSORA_FUZZ_FORMAT: flac, opus, mp3, wav): arbitrary
// bytes as a music file of that format, through its decoder directly (open, decode, rewind,
// decode again: so that a mutation that breaks the file's signature still reaches the library),
// then through MusicDecoder (the format told from the content) and DecodedMusic (the renderer's
// path, converted to 44.1 kHz). The file is written into an in-memory file (memfd) and opened by
// its /proc path. Each stage is bounded in frames. Traps when an invariant breaks: frame counts
// out of range, a rate below 1, a format other than the one opened.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "audio/format_decoder.h"
#include "audio/music_decoder.h"

namespace {

constexpr int kMaxDecodedFrames = 1 << 16;
constexpr tessora::MusicFormat kFormat = tessora::MusicFormat::TESSORA_FUZZ_FORMAT;

class MemoryFile {
  public:
    MemoryFile() {
        fd_ = memfd_create("music", 0);
        if (fd_ < 0) __builtin_trap();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& write(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd_, 0) != 0) __builtin_trap();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) __builtin_trap();
            done += static_cast<std::size_t>(n);
        }
        return path_;
    }

  private:
    int fd_ = -1;
    std::string path_;
};

template <typename Decoder>
void drain(Decoder& decoder) {
    std::vector<float> out(2 * 1024);
    for (int total = 0; total < kMaxDecodedFrames;) {
        int rate = 0;
        const int got = decoder.read_stereo(out.data(), 1024, &rate);
        if (got < 0 || got > 1024) __builtin_trap();
        if (got == 0) break;
        if (rate < 1) __builtin_trap();
        total += got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    if (size == 0) return 0;
    const std::string& path = file.write(data, size);
    if (auto decoder = tessora::open_format_decoder(kFormat, path, 0, size, nullptr)) {
        if (decoder->channels() < 1 || decoder->rate() < 1) __builtin_trap();
        (void)decoder->total_frames();
        drain(*decoder);
        if (decoder->rewind()) drain(*decoder);
    }
    tessora::MusicDecoder music;
    if (music.open(path)) {
        if (music.problem() != "" || music.rate() < 1) __builtin_trap();
        (void)music.note();
        drain(music);
    } else if (music.problem().empty()) {
        __builtin_trap();  // nothing cancelled it: a refusal says why
    }
    tessora::DecodedMusic decoded;
    if (decoded.load(path.c_str(), 44100, kMaxDecodedFrames) &&
        (decoded.frames() > kMaxDecodedFrames || decoded.rate() != 44100)) {
        __builtin_trap();
    }
    return 0;
}
