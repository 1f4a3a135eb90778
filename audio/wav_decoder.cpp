// WAV over libsndfile's virtual I/O, through a FileView (see format_decoders.h).
#include <algorithm>
#include <array>
#include <vector>

#include <sndfile.h>

#include "audio/channel_mix.h"
#include "audio/format_decoders.h"

namespace tessora {
namespace {

// Decodes WAV audio to stereo floats, a block of at most this many frames per call. libsndfile
// pulls its bytes through static callbacks that act on a FileView opened for the given byte range.
// Each block is then split into one run per channel, put in the channel order the mixer takes, and
// mixed down. open must succeed before rewinding or reading, because it creates the handle and
// sizes the buffers.
constexpr int kReadFrames = 4096;

class WavDecoder final : public FormatDecoder {
  public:
    ~WavDecoder() override {
        // Runs before the members are destroyed, so view_ is still alive while libsndfile closes.
        if (file_ != nullptr) sf_close(file_);
    }

    bool open(const std::string& path, std::uint64_t begin, std::uint64_t end) {
        if (!view_.open(path, begin, end - begin)) return false;
        // The null slot is the write callback, not needed in read mode. libsndfile copies this
        // table but keeps the pointer to view_, so the decoder must stay at one address while
        // file_ is open.
        SF_VIRTUAL_IO io = {length, seek, read, nullptr, tell};
        SF_INFO info{};
        file_ = sf_open_virtual(&io, SFM_READ, &info, &view_);
        if (file_ == nullptr) return false;
        const int major = info.format & SF_FORMAT_TYPEMASK;
        // The channel limit also protects read_stereo, whose pointer arrays hold kMaxChannels
        // entries. On refusal the destructor closes file_.
        if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64) ||
            info.channels < 1 || info.channels > ChannelMix::kMaxChannels || info.samplerate < 1) {
            return false;
        }
        // Integers as value / 2^(bits - 1), floats as they are, never clipped or scaled.
        sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        channels_ = info.channels;
        rate_ = info.samplerate;
        total_ = info.frames;
        interleaved_.resize(static_cast<std::size_t>(kReadFrames) * static_cast<std::size_t>(channels_));
        planar_.resize(interleaved_.size());
        mix_ = ChannelMix(channels_);
        return true;
    }

    std::int64_t total_frames() const override { return total_ >= 0 ? total_ : -1; }
    bool rewind() override { return sf_seek(file_, 0, SEEK_SET) == 0; }

    int read_stereo(float* out, int max_frames, int* rate) override {
        // May return fewer frames than asked before the end: a request for 10000 gives at most
        // 4096, so callers loop until 0. End of data and a read error both give 0.
        const sf_count_t got = sf_readf_float(file_, interleaved_.data(), std::min(max_frames, kReadFrames));
        if (got <= 0) return 0;
        const auto frames = static_cast<std::size_t>(got);
        const auto channels = static_cast<std::size_t>(channels_);
        std::array<const float*, ChannelMix::kMaxChannels> wave{};
        for (std::size_t c = 0; c < channels; ++c) {
            // Channels are packed by the frames actually read, not by kReadFrames: with 1000
            // frames, channel 2 starts at float 2000.
            float* to = planar_.data() + c * frames;
            for (std::size_t i = 0; i < frames; ++i) to[i] = interleaved_[i * channels + c];
            wave[c] = to;
        }
        std::array<const float*, ChannelMix::kMaxChannels> ordered{};
        // Only the channel pointers are rearranged; the samples stay where they are in planar_.
        wave_to_vorbis_order(wave.data(), channels_, ordered.data());
        mix_.to_stereo(ordered.data(), static_cast<int>(frames), out);
        *rate = rate_;
        return static_cast<int>(frames);
    }

  private:
    static sf_count_t length(void* source) {
        return static_cast<sf_count_t>(static_cast<FileView*>(source)->size());
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* source) {
        auto* view = static_cast<FileView*>(source);
        view->seek(offset, whence);
        // libsndfile expects the resulting offset from a seek, hence the position and not a
        // status.
        return static_cast<sf_count_t>(view->pos);
    }
    static sf_count_t read(void* into, sf_count_t bytes, void* source) {
        return static_cast<sf_count_t>(
            static_cast<FileView*>(source)->read(into, static_cast<std::size_t>(bytes)));
    }
    static sf_count_t tell(void* source) {
        return static_cast<sf_count_t>(static_cast<FileView*>(source)->pos);
    }

    FileView view_;
    SNDFILE* file_ = nullptr;
    sf_count_t total_ = -1;
    // Placeholder until open knows the channel count.
    ChannelMix mix_{0};
    std::vector<float> interleaved_;
    std::vector<float> planar_;
};

}  // namespace

std::unique_ptr<FormatDecoder> open_wav(const std::string& path, std::uint64_t begin,
                                        std::uint64_t end) {
    auto decoder = std::make_unique<WavDecoder>();
    if (!decoder->open(path, begin, end)) return nullptr;
    return decoder;
}

}  // namespace tessora
