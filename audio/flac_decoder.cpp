// FLAC over libFLAC's stream decoder, through a FileView (see format_decoders.h).
#include <algorithm>
#include <vector>

#include <FLAC/stream_decoder.h>

#include "audio/channel_mix.h"
#include "audio/format_decoders.h"

namespace tessora {
namespace {

// Turns a FLAC byte range into interleaved stereo floats by letting libFLAC call back into this
// object. libFLAC pulls bytes from view_ through the static callbacks and hands each decoded block
// to write, which appends the stereo down-mix to pending_. read_stereo steps libFLAC until enough
// samples are queued, then gives them out, with given_ marking how far it has got. open has to
// succeed before rewind or read_stereo is called, since both pass decoder_ straight to libFLAC.
class FlacDecoder final : public FormatDecoder {
  public:
    ~FlacDecoder() override {
        // Also cleans up after an open() that failed half-way; view_ is still alive here, as
        // members are destroyed after this body.
        if (decoder_ != nullptr) FLAC__stream_decoder_delete(decoder_);
    }

    bool open(const std::string& path, std::uint64_t begin, std::uint64_t end) {
        if (!view_.open(path, begin, end - begin)) return false;
        decoder_ = FLAC__stream_decoder_new();
        if (decoder_ == nullptr) return false;
        FLAC__stream_decoder_set_md5_checking(decoder_, false);
        // libFLAC keeps `this` as the callbacks' data pointer, so the object has to stay at its
        // address from here on.
        if (FLAC__stream_decoder_init_stream(decoder_, read, seek, tell, length, eof, write,
                                             metadata, error,
                                             this) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            return false;
        }
        // The metadata callback runs inside this call. rate_ and channels_ start at 0, so a stream
        // that brought no STREAMINFO block fails here.
        if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder_) || rate_ < 1 ||
            channels_ < 1) {
            return false;
        }
        // Room for 65536 stereo frames; a FLAC block has at most 65535, so one block added to an
        // empty queue does not reallocate.
        pending_.reserve(2 * 65536);
        return true;
    }

    // STREAMINFO uses 0 for an unknown length, which callers expect as -1.
    std::int64_t total_frames() const override { return total_ > 0 ? total_ : -1; }

    bool rewind() override {
        // Goes back to the first byte through the seek callback. The queue is dropped only after
        // this worked, so a failure leaves pending_ and given_ as they were.
        if (!FLAC__stream_decoder_reset(decoder_)) return false;
        pending_.clear();
        given_ = 0;
        return true;
    }

    int read_stereo(float* out, int max_frames, int* rate) override {
        // Counted in floats, two per frame. With max_frames 1024 the loop wants 2048 unread
        // floats; a block of 4096 frames adds 8192, so the next three calls decode nothing.
        while (pending_.size() - given_ < 2 * static_cast<std::size_t>(max_frames)) {
            if (given_ > 0) {  // keep what is left at the front, then decode one more frame
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(given_));
                given_ = 0;
            }
            const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder_);
            // The states from OGG_ERROR up include seek errors, aborts and failed allocations. An
            // abort returned by write leaves the decoder in one of them, so later calls stop here
            // too.
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM ||
                state >= FLAC__STREAM_DECODER_OGG_ERROR)
                break;
            const std::size_t before = pending_.size();
            if (!FLAC__stream_decoder_process_single(decoder_)) break;
            if (pending_.size() == before && view_.pos >= view_.size()) break;
        }
        // Fewer than max_frames once decoding has stopped, and 0 when the queue is empty, which
        // LinearResampler takes as the end of the source.
        const std::size_t frames =
            std::min<std::size_t>(static_cast<std::size_t>(max_frames), (pending_.size() - given_) / 2);
        std::copy_n(pending_.begin() + static_cast<long>(given_), 2 * frames, out);
        // Only the index moves; the erase waits until more must be decoded, so small reads do not
        // shift the whole queue each time.
        given_ += 2 * frames;
        *rate = rate_;
        return static_cast<int>(frames);
    }

  private:
    static FlacDecoder& self(void* data) { return *static_cast<FlacDecoder*>(data); }

    static FLAC__StreamDecoderReadStatus read(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                              std::size_t* bytes, void* data) {
        *bytes = self(data).view_.read(buffer, *bytes);
        // CONTINUE with no bytes would make libFLAC ask again, so an empty read is reported as the
        // end.
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                           : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    static FLAC__StreamDecoderSeekStatus seek(const FLAC__StreamDecoder*, FLAC__uint64 to,
                                              void* data) {
        // Positions here, in tell and in length all count from the window's begin, so libFLAC's
        // byte 0 is the first byte of the range.
        return self(data).view_.seek(static_cast<std::int64_t>(to), SEEK_SET)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    static FLAC__StreamDecoderTellStatus tell(const FLAC__StreamDecoder*, FLAC__uint64* at,
                                              void* data) {
        *at = self(data).view_.pos;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderLengthStatus length(const FLAC__StreamDecoder*, FLAC__uint64* bytes,
                                                  void* data) {
        *bytes = self(data).view_.size();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool eof(const FLAC__StreamDecoder*, void* data) {
        return self(data).view_.pos >= self(data).view_.size();
    }
    static void metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block,
                         void* data) {
        // The stream_info member of the union is valid for this block type only.
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        FlacDecoder& d = self(data);
        d.rate_ = static_cast<int>(block->data.stream_info.sample_rate);
        d.channels_ = static_cast<int>(block->data.stream_info.channels);
        d.total_ = static_cast<std::int64_t>(block->data.stream_info.total_samples);
    }
    // libFLAC refuses to initialise without an error callback. Doing nothing here lets decoding go
    // on after a damaged spot.
    static void error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    // One decoded frame: each sample as value / 2^(bits - 1), then mixed down to stereo.
    static FLAC__StreamDecoderWriteStatus write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* data) {
        FlacDecoder& d = self(data);
        const int channels = static_cast<int>(frame->header.channels);
        const auto frames = static_cast<std::size_t>(frame->header.blocksize);
        const unsigned bits = frame->header.bits_per_sample;
        // Keeps the shift below within 3 to 31; a bit depth of 0 would wrap bits - 1 to a huge
        // count.
        if (channels < 1 || bits < 4 || bits > 32) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        // For 16 bits the divisor is 32768, so -32768 becomes -1.0 and 16384 becomes 0.5. The
        // 64-bit one matters at 32 bits, where 2^31 does not fit a signed int.
        const float scale = 1.0f / static_cast<float>(std::uint64_t{1} << (bits - 1));
        // Sized before the pointers in wave are taken, because a later resize could leave them
        // dangling.
        d.planar_.resize(static_cast<std::size_t>(channels) * frames);
        std::vector<const float*> wave(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            float* to = d.planar_.data() + static_cast<std::size_t>(c) * frames;
            for (std::size_t i = 0; i < frames; ++i) {
                to[i] = static_cast<float>(buffer[c][i]) * scale;
            }
            wave[static_cast<std::size_t>(c)] = to;
        }
        std::vector<const float*> ordered(wave.size());
        // Works on arrays of channel pointers, so the samples themselves stay where they are in
        // planar_.
        wave_to_vorbis_order(wave.data(), channels, ordered.data());
        if (d.mix_.channels() != channels) d.mix_ = ChannelMix(channels);
        const std::size_t at = d.pending_.size();
        d.pending_.resize(at + 2 * frames);
        // The target address is computed after the resize, which may have moved the queue's
        // storage.
        d.mix_.to_stereo(ordered.data(), static_cast<int>(frames), d.pending_.data() + at);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    FileView view_;
    FLAC__StreamDecoder* decoder_ = nullptr;
    std::int64_t total_ = 0;
    ChannelMix mix_{0};
    std::vector<float> planar_;   // one frame's channels, one after the other
    std::vector<float> pending_;  // decoded stereo frames not yet given out, from given_ on
    // Counts floats, not frames; it stays even because it grows by 2 * frames.
    std::size_t given_ = 0;
};

}  // namespace

std::unique_ptr<FormatDecoder> open_flac(const std::string& path, std::uint64_t begin,
                                         std::uint64_t end) {
    auto decoder = std::make_unique<FlacDecoder>();
    // On failure the unique_ptr destroys the half-opened decoder, which also closes its file.
    if (!decoder->open(path, begin, end)) return nullptr;
    return decoder;
}

}  // namespace tessora
