// One playing music file: decode, convert to the output rate, mix in, record for the spectrum.
#include "audio/music_stream.h"

#include <algorithm>

namespace tessora {

// Pulls decoded frames through the rate converter in chunks of at most kChunkFrames, records each
// chunk in the history and adds it to the caller's mix. Opening and a successful restart reset the
// converter, so no frames buffered from the old position are heard.
MusicStream::MusicStream(int out_rate)
    : converter_(out_rate), history_(kHistoryFrames), scratch_(2 * kChunkFrames, 0.0f) {}

bool MusicStream::open(const char* path, std::uint64_t offset, std::uint64_t length,
                       bool (*cancelled)()) {
    const bool opened = path != nullptr && decoder_.open(path, offset, length, cancelled);
    converter_.reset(opened ? decoder_.rate() : 0);
    return opened;
}

void MusicStream::restart() {
    if (decoder_.rewind()) converter_.reset(decoder_.rate());
}

void MusicStream::render_add(float* mix, int frames) {
    while (frames > 0) {
        const int step = std::min(frames, kChunkFrames);
        const int made = converter_.produce(decoder_, scratch_.data(), step);
        // scratch_ still holds the previous chunk, so a short one is padded: with 500 frames made
        // of 2048, floats 1000 to 4095 become silence.
        std::fill(scratch_.begin() + 2 * made, scratch_.begin() + 2 * step, 0.0f);
        history_.push_stereo(scratch_.data(), step);
        for (int i = 0; i < 2 * step; ++i) mix[i] += scratch_[i];
        mix += 2 * step;
        frames -= step;
    }
}

}  // namespace tessora
