// MP3 (and MPEG layers I, II) over libmpg123, through a FileView (see format_decoders.h).
//
// 64-bit file offsets everywhere: libmpg123's functions with the _64 suffix, which every build of
// it has (the Windows DLL has no others), with a 64-bit off_t (mingw's is 32 bits otherwise).
//
// libmpg123 picks a synthesis routine for the processor (AVX, SSE, plain C); their float output
// differs in the last bits. The plain C routine ("generic") is asked for by name on every system,
// so that the samples, and the frames drawn from them, are the same on Linux and Windows.
#define _FILE_OFFSET_BITS 64  // before any system header
#include <sys/types.h>

#include <algorithm>
#include <vector>

#include <mpg123.h>

#include "audio/channel_mix.h"
#include "audio/format_decoders.h"

namespace tessora {
namespace {

constexpr const char* kSynthesis = "generic";

class Mp3Decoder final : public FormatDecoder {
  public:
    ~Mp3Decoder() override {
        if (handle_ != nullptr) mpg123_delete(handle_);
    }

    bool open(const std::string& path, std::uint64_t begin, std::uint64_t end) {
        static const int initialised = mpg123_init();  // once, whichever thread comes first
        (void)initialised;
        if (!view_.open(path, begin, end - begin)) return false;
        handle_ = mpg123_new(kSynthesis, nullptr);
        if (handle_ == nullptr) return false;
        mpg123_param(handle_, MPG123_FLAGS,
                     MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_SKIP_ID3V2 | MPG123_GAPLESS, 0.0);
        mpg123_param(handle_, MPG123_RESYNC_LIMIT, 65536, 0.0);
        // Float samples at whatever rate and channel count the file has.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i) {
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        }
        if (mpg123_replace_reader_handle(handle_, read, seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &view_) != MPG123_OK) {
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK ||
            encoding != MPG123_ENC_FLOAT_32 || rate < 1 || channels < 1) {
            return false;
        }
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        samples_.resize(2 * kReadFrames);
        return true;
    }

    std::int64_t total_frames() const override {
        const off_t total = mpg123_length(handle_);
        return total < 0 ? -1 : static_cast<std::int64_t>(total);
    }

    bool rewind() override { return mpg123_seek(handle_, 0, SEEK_SET) == 0; }

    int read_stereo(float* out, int max_frames, int* rate) override {
        for (int tries = 0; tries < 64; ++tries) {
            long now_rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(handle_, &now_rate, &channels, &encoding) != MPG123_OK ||
                channels < 1 || channels > 2 || now_rate < 1) {
                return 0;
            }
            const std::size_t want = static_cast<std::size_t>(std::min(max_frames, kReadFrames)) *
                                     static_cast<std::size_t>(channels) * sizeof(float);
            std::size_t done = 0;
            const int result = mpg123_read(handle_, samples_.data(), want, &done);
            const int frames = static_cast<int>(done / (sizeof(float) * static_cast<std::size_t>(channels)));
            if (frames > 0) {
                to_stereo(out, frames, channels);
                *rate = static_cast<int>(now_rate);
                return frames;
            }
            if (result == MPG123_NEW_FORMAT) continue;
            if (result != MPG123_OK) return 0;  // the end, or damage it cannot pass
        }
        return 0;
    }

  private:
    static constexpr int kReadFrames = 4096;

    void to_stereo(float* out, int frames, int channels) const {
        for (int i = 0; i < frames; ++i) {
            const float left = samples_[static_cast<std::size_t>(i * channels)];
            out[2 * i] = left;
            out[2 * i + 1] = channels == 2 ? samples_[static_cast<std::size_t>(i * 2 + 1)] : left;
        }
    }

    static ssize_t read(void* source, void* into, std::size_t bytes) {
        return static_cast<ssize_t>(static_cast<FileView*>(source)->read(into, bytes));
    }
    static off_t seek(void* source, off_t offset, int whence) {
        auto* view = static_cast<FileView*>(source);
        return view->seek(offset, whence) ? static_cast<off_t>(view->pos) : -1;
    }

    FileView view_;
    mpg123_handle* handle_ = nullptr;
    std::vector<float> samples_;  // one read, interleaved as the file has it
};

}  // namespace

std::unique_ptr<FormatDecoder> open_mp3(const std::string& path, std::uint64_t begin,
                                        std::uint64_t end) {
    auto decoder = std::make_unique<Mp3Decoder>();
    if (!decoder->open(path, begin, end)) return nullptr;
    return decoder;
}

}  // namespace tessora
