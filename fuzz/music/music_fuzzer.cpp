// libFuzzer target: arbitrary bytes as the music file, through the decoder, the offline analysis
// and the live sound system.
//
// Input layout: byte 0 holds flags, bytes 1..4 two little-endian uint16 (byte-range offset and
// length, used when flag bit 3 is set), the rest is the file. The file is written into an
// in-memory file (memfd) and opened by its /proc path, exactly as tess.ogg is opened from disk.
//   bit 0: recompute the CRC of every complete Ogg page first, so that mutations reach the
//          Vorbis decoder instead of being dropped by the page checksum;
//   bits 1-2: the rate DecodedMusic converts to: the file's own, 44100, 8000 or 96000 Hz;
//   bit 3: open a byte range inside the file (VorbisDecoder and the sound system);
//   bit 4: restart the live stream half-way (rewind after playing).
// Each stage is bounded (frames decoded and pulled), so that a file claiming hours of music or a
// rate of 1 Hz costs the same as a short one. Traps when an invariant of the audio module breaks:
// frame counts out of range, a spectrum bin negative, a failed fetch on a good handle.
#include <ogg/ogg.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "tests/support/scripted_audio_output.h"
#include "audio/sound_system.h"
#include "audio/vorbis_decoder.h"

namespace {

constexpr int kMaxDecodedFrames = 1 << 17;  // per stage: about 3 s at 44.1 kHz
constexpr int kOutputRate = 44100;

// The in-memory file every input is written to, made once per process.
class MemoryFile {
  public:
    MemoryFile() {
        fd_ = memfd_create("tess.ogg", 0);
        if (fd_ < 0) __builtin_trap();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const char* write(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd_, 0) != 0) __builtin_trap();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) __builtin_trap();
            done += static_cast<std::size_t>(n);
        }
        return path_.c_str();
    }

  private:
    int fd_ = -1;
    std::string path_;
};

// Rewrites the checksum of every complete page that starts with "OggS".
void fix_page_checksums(std::vector<std::uint8_t>& file) {
    std::size_t at = 0;
    while (at + 27 <= file.size()) {
        if (std::memcmp(file.data() + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t segments = file[at + 26];
        if (at + 27 + segments > file.size()) return;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += file[at + 27 + i];
        const std::size_t length = 27 + segments + body;
        if (at + length > file.size()) return;
        // libogg computes the page's checksum into its header.
        ogg_page page{file.data() + at, static_cast<long>(27 + segments),
                      file.data() + at + 27 + segments, static_cast<long>(body)};
        ogg_page_checksum_set(&page);
        at += length;
    }
}

void check_spectrum(const float* spectrum) {
    for (int i = 0; i < tessora::kSpectrumBins; ++i) {
        if (spectrum[i] < 0.0f)
            __builtin_trap();  // magnitudes; NaN passes (it is what the samples held)
    }
}

// The decoder by itself: frames of one rate per call, never more than asked.
void decode(const char* path, std::uint64_t offset, std::uint64_t length) {
    tessora::VorbisDecoder decoder;
    if (!decoder.open(path, offset, length)) {
        if (decoder.is_open()) __builtin_trap();
        return;
    }
    if (decoder.channels() < 1 || decoder.channels() > 255 || decoder.rate() < 1) __builtin_trap();
    (void)decoder.total_frames();
    std::vector<float> out(2 * 1024);
    int total = 0;
    for (int pass = 0; pass < 2; ++pass) {
        while (total < kMaxDecodedFrames) {
            int rate = 0;
            const int got = decoder.read_stereo(out.data(), 1024, &rate);
            if (got < 0 || got > 1024) __builtin_trap();
            if (got == 0) break;
            if (rate < 1) __builtin_trap();
            total += got;
        }
        if (!decoder.rewind()) break;
    }
}

// What the renderer does: the whole file into memory (bounded), spectra at a few times.
void analyse(const char* path, int rate) {
    tessora::DecodedMusic music;
    if (!music.load(path, rate, kMaxDecodedFrames)) {
        if (music.loaded() || music.frames() != 0) __builtin_trap();
        return;
    }
    if (music.frames() > kMaxDecodedFrames) __builtin_trap();
    if (rate > 0 && music.rate() != rate) __builtin_trap();
    float spectrum[tessora::kSpectrumBins];
    for (const std::int64_t ms :
         {std::int64_t{-100}, std::int64_t{0}, std::int64_t{46}, std::int64_t{700},
          std::int64_t{118000}, std::int64_t{INT32_MAX}}) {
        music.spectrum_at(ms, spectrum);
        check_spectrum(spectrum);
    }
}

// What the intro does: the sound system over a scripted device, playing and fetching.
void play(const char* path, std::uint64_t offset, std::uint64_t length, bool restart) {
    tessora::ScriptedAudioOutput* device = nullptr;
    tessora::SoundSystem system(
        [&](int, int rate, tessora::AudioSource& source) -> std::unique_ptr<tessora::AudioOutput> {
            auto out = std::make_unique<tessora::ScriptedAudioOutput>(rate, source);
            device = out.get();
            return out;
        });
    if (!system.init_output(tessora::kDefaultDevice, kOutputRate, 0, nullptr) || device == nullptr)
        __builtin_trap();
    const std::uint32_t handle = system.create_file_stream(path, offset, length, 0);
    float spectrum[tessora::kSpectrumBins] = {};
    if (handle == 0) {
        if (system.fetch_data(handle, spectrum, tessora::kDataFft2048) != -1) __builtin_trap();
        system.release();
        return;
    }
    if (!system.play(handle, false)) __builtin_trap();
    device->set_queued(1024);
    for (int pulled = 0; pulled < kMaxDecodedFrames / 2; pulled += 4096) {
        device->pull(4096);
        if (system.fetch_data(handle, spectrum, tessora::kDataFft2048) != 4096) __builtin_trap();
        check_spectrum(spectrum);
    }
    if (restart) {
        system.play(handle, true);
        device->pull(4096);
        if (system.fetch_data(handle, spectrum, tessora::kDataFft2048) != 4096) __builtin_trap();
    }
    system.stop_output();
    system.release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    if (size < 5) return 0;
    const std::uint8_t flags = data[0];
    const std::uint64_t offset = static_cast<std::uint64_t>(data[1] | (data[2] << 8));
    const std::uint64_t length = static_cast<std::uint64_t>(data[3] | (data[4] << 8));
    std::vector<std::uint8_t> bytes(data + 5, data + size);
    if ((flags & 1u) != 0) fix_page_checksums(bytes);
    const char* path = file.write(bytes.data(), bytes.size());
    static constexpr int kRates[4] = {0, 44100, 8000, 96000};
    const bool ranged = (flags & 8u) != 0;
    decode(path, ranged ? offset : 0, ranged ? length : 0);
    analyse(path, kRates[(flags >> 1) & 3u]);
    play(path, ranged ? offset : 0, ranged ? length : 0, (flags & 16u) != 0);
    return 0;
}
