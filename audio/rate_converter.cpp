// Sample-rate converter over libsoxr, with a bit-exact pass-through at equal rates; see rate_converter.h.
#include "audio/rate_converter.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>

namespace tessora {

RateConverter::RateConverter(int out_rate)
    : out_rate_(out_rate > 0 ? out_rate : 1), buf_(2 * kCapacity, 0.0f) {}

RateConverter::~RateConverter() {
    drop();
}

void RateConverter::drop() {
    if (soxr_ != nullptr) soxr_delete(soxr_);
    soxr_ = nullptr;
}

bool RateConverter::prepare(int in_rate) {
    in_rate_ = in_rate;
    if (in_rate == out_rate_) {
        drop();
        return true;
    }
    drop();
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // no threads of its own
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(in_rate, out_rate_, 2, &error, &io, &quality, &runtime);
    if (error != nullptr) soxr_ = nullptr;
    return soxr_ != nullptr;
}

void RateConverter::reset(int expected_rate) {
    len_ = 0;
    pos_ = 0;
    next_rate_ = 0;
    source_ended_ = false;
    ended_ = false;
    if (expected_rate > 0 && expected_rate == in_rate_ && soxr_ != nullptr) {
        soxr_clear(soxr_);
    } else if (expected_rate > 0) {
        prepare(expected_rate);
    } else {
        drop();
        in_rate_ = 0;
    }
}

int RateConverter::produce(StereoSource& source, float* out, int frames) {
    int made = 0;
    while (made < frames && !ended_) {
        if (pos_ >= len_ && !source_ended_ && next_rate_ == 0) {
            int rate = 0;
            const int got = source.read_stereo(buf_.data(), kCapacity, &rate);
            pos_ = 0;
            len_ = 0;
            if (got <= 0 || rate <= 0) {
                source_ended_ = true;
            } else {
                len_ = got;
                if (in_rate_ == 0) {
                    prepare(rate);
                } else if (rate != in_rate_) {
                    next_rate_ = rate;  // drain the old rate's converter first
                }
            }
        }
        const bool draining = next_rate_ != 0 || (source_ended_ && pos_ >= len_);
        if (soxr_ == nullptr && in_rate_ == out_rate_) {
            // Equal rates: the frames as they are.
            if (!draining) {
                const int n = std::min(len_ - pos_, frames - made);
                std::memcpy(out + 2 * made, buf_.data() + 2 * pos_, sizeof(float) * 2 * n);
                pos_ += n;
                made += n;
                continue;
            }
        } else if (soxr_ != nullptr) {
            std::size_t used = 0;
            std::size_t written = 0;
            // A null input tells libsoxr that no more input follows: it flushes its filter.
            const float* in = draining ? nullptr : buf_.data() + 2 * pos_;
            const std::size_t in_frames = draining ? 0 : static_cast<std::size_t>(len_ - pos_);
            const soxr_error_t error =
                soxr_process(soxr_, in, in_frames, &used, out + 2 * made,
                             static_cast<std::size_t>(frames - made), &written);
            pos_ += static_cast<int>(used);
            made += static_cast<int>(written);
            const bool stuck = error != nullptr || (!draining && used == 0 && written == 0);
            if (stuck) {
                ended_ = true;  // a converter that takes nothing and gives nothing: stop
                break;
            }
            if (!draining || written > 0) continue;
        }
        // Drained (or the converter could not be made): switch to the new rate, or stop.
        if (next_rate_ != 0) {
            prepare(next_rate_);
            next_rate_ = 0;
            continue;
        }
        ended_ = true;
    }
    return made;
}

}  // namespace tessora
