// Linear-interpolation rate converter with exact integer phase.
#include "audio/linear_resampler.h"

#include <cstring>

namespace tessora {

LinearResampler::LinearResampler(int out_rate)
    : out_rate_(out_rate > 0 ? out_rate : 1), buf_(2 * kCapacity, 0.0f) {}

void LinearResampler::reset() {
    in_rate_ = 0;
    len_ = 0;
    pos_ = 0;
    phase_ = 0;
    ended_ = false;
}

void LinearResampler::refill(StereoSource& source) {
    // Keep the frames from pos_ on (at most one is still needed), then append fresh ones.
    const int keep = pos_ < len_ ? len_ - pos_ : 0;
    if (keep > 0 && pos_ > 0)
        std::memmove(buf_.data(), buf_.data() + 2 * pos_, sizeof(float) * 2 * keep);
    pos_ -= len_ - keep;  // frames still to skip when the output has run past the buffer
    len_ = keep;
    if (pos_ < 0) pos_ = 0;
    while (len_ < kCapacity) {
        int rate = 0;
        const int got = source.read_stereo(buf_.data() + 2 * len_, kCapacity - len_, &rate);
        if (got <= 0 || rate <= 0) {
            ended_ = true;
            return;
        }
        if (rate != in_rate_) {
            in_rate_ = rate;  // follow a new rate from here; the phase stays a valid fraction
        }
        len_ += got;
        if (len_ > pos_ + 1) return;
    }
}

int LinearResampler::produce(StereoSource& source, float* out, int frames) {
    int made = 0;
    while (made < frames) {
        while (pos_ + 1 >= len_ && !ended_) refill(source);
        if (pos_ >= len_) break;  // ended, nothing left
        const float* a = buf_.data() + 2 * pos_;
        const float* b = pos_ + 1 < len_ ? a + 2 : a;  // past the last frame: hold it
        if (phase_ == 0) {
            out[2 * made] = a[0];
            out[2 * made + 1] = a[1];
        } else {
            const float f = static_cast<float>(static_cast<double>(phase_) / out_rate_);
            out[2 * made] = a[0] + f * (b[0] - a[0]);
            out[2 * made + 1] = a[1] + f * (b[1] - a[1]);
        }
        ++made;
        phase_ += in_rate_;
        pos_ += static_cast<int>(phase_ / out_rate_);
        phase_ %= out_rate_;
    }
    return made;
}

}  // namespace tessora
