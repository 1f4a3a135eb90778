// Ogg Opus over opusfile, through a FileView trimmed to the Ogg data (see format_decoders.h).
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include <opus/opusfile.h>

#include "audio/channel_mix.h"
#include "audio/format_decoders.h"
#include "audio/vorbis_decoder.h"

namespace tessora {
namespace {

// Samples decoded per read at most.
constexpr int kReadFrames = 5760;

// Works in two stages: open() scans the pages for the end of the Ogg data and for damage, then
// gives opusfile the trimmed range through the static callbacks; read_stereo() pulls interleaved
// floats, which give() splits by channel for ChannelMix. opusfile keeps a pointer to view_, so the
// object must stay at one address while file_ is open.
class OpusDecoder final : public FormatDecoder {
  public:
    // op_free runs before the members are destroyed, while view_ still exists.
    ~OpusDecoder() override {
        if (file_ != nullptr) op_free(file_);
    }

    bool open(const std::string& path, std::uint64_t begin, std::uint64_t end,
              bool (*cancelled)()) {
        if (!view_.open(path, begin, end - begin)) return false;
        const OggScan scan = scan_ogg(view_.file, view_.begin, view_.end, cancelled);
        if (scan.cancelled || !scan.is_ogg) return false;
        view_.end = view_.begin + scan.data_end;
        findings_.cut_short = scan.unfinished_bytes > 0 || !scan.ends_with_eos;
        findings_.skipped_bytes = scan.skipped_bytes;
        static const OpusFileCallbacks callbacks = {read, seek, tell, nullptr};
        // Set only while opusfile opens the stream and cleared after success, so playback reads do
        // not depend on the callback.
        view_.cancelled = cancelled;
        file_ = op_open_callbacks(&view_, &callbacks, nullptr, 0, nullptr);
        if (file_ == nullptr || (cancelled != nullptr && cancelled())) return false;
        view_.cancelled = nullptr;
        channels_ = op_channel_count(file_, -1);
        // opusfile decodes to 48 kHz whatever input rate the header names, so a new link never
        // changes the rate.
        rate_ = 48000;
        interleaved_.resize(kReadFrames);
        planar_.resize(kReadFrames);
        return channels_ >= 1;
    }

    std::int64_t total_frames() const override {
        const ogg_int64_t total = op_pcm_total(file_, -1);
        return total < 0 ? -1 : total;
    }
    DecoderFindings findings() const override { return findings_; }
    bool rewind() override { return op_pcm_seek(file_, 0) == 0; }

    int read_stereo(float* out, int max_frames, int* rate) override {
        // Holes are retried within the call because RateConverter takes a 0 as the end of the
        // music; after 64 in a row the call does give 0.
        for (int holes = 0; holes < 64; ++holes) {
            int link = 0;
            // opusfile counts this limit in floats over all channels: 1024 gives at most 512
            // stereo frames, so fewer than max_frames is normal before the end.
            const int want = std::min(max_frames, kReadFrames);
            // Room for `want` samples: at most `want` frames of any channel count (a link may
            // change it); opusfile keeps the rest of a packet for the next read.
            const int got = op_read_float(file_, interleaved_.data(), want, &link);
            if (got == OP_HOLE) continue;  // damaged data: go on after it
            if (got <= 0) return 0;
            return give(out, got, op_channel_count(file_, link), rate);
        }
        return 0;
    }

  private:
    // frames * channels must fit planar_, which the limit in read_stereo() ensures. With 2
    // channels and 3 frames, channel 1 of frame 1 moves from interleaved_[3] to planar_[1 * 3 +
    // 1], which is planar_[4].
    int give(float* out, int frames, int channels, int* rate) {
        for (int c = 0; c < channels; ++c) {
            float* to = planar_.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(frames);
            for (int i = 0; i < frames; ++i) {
                to[i] = interleaved_[static_cast<std::size_t>(i * channels + c)];
            }
            pointers_[static_cast<std::size_t>(c)] = to;
        }
        // mix_ starts with 0 channels, so the first read builds it; after that only a link with
        // another channel count does.
        if (mix_.channels() != channels) mix_ = ChannelMix(channels);
        mix_.to_stereo(pointers_.data(), frames, out);
        *rate = rate_;
        return frames;
    }

    static int read(void* stream, unsigned char* into, int bytes) {
        return static_cast<int>(static_cast<FileView*>(stream)->read(into, static_cast<std::size_t>(bytes)));
    }
    static int seek(void* stream, opus_int64 offset, int whence) {
        return static_cast<FileView*>(stream)->seek(offset, whence) ? 0 : -1;
    }
    static opus_int64 tell(void* stream) {
        return static_cast<opus_int64>(static_cast<FileView*>(stream)->pos);
    }

    FileView view_;
    OggOpusFile* file_ = nullptr;
    DecoderFindings findings_;
    ChannelMix mix_{0};
    std::vector<float> interleaved_;  // one read, as opusfile gives it
    std::vector<float> planar_;       // the same, channel after channel
    std::array<const float*, ChannelMix::kMaxChannels> pointers_{};
};

}  // namespace

// Null stands for failure and cancellation alike; MusicDecoder::open tells them apart by asking
// `cancelled` again.
std::unique_ptr<FormatDecoder> open_opus(const std::string& path, std::uint64_t begin,
                                         std::uint64_t end, bool (*cancelled)()) {
    auto decoder = std::make_unique<OpusDecoder>();
    if (!decoder->open(path, begin, end, cancelled)) return nullptr;
    return decoder;
}

}  // namespace tessora
