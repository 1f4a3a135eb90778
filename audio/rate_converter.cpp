// Sample-rate converter over libsamplerate, with a bit-exact pass-through at equal rates; see
// rate_converter.h.
#include "audio/rate_converter.h"

#include <samplerate.h>

#include <algorithm>
#include <cstring>

namespace tessora {

RateConverter::RateConverter(int out_rate)
    : out_rate_(out_rate > 0 ? out_rate : 1), buf_(2 * kCapacity, 0.0f) {}

RateConverter::~RateConverter() {
    drop();
}

void RateConverter::drop() {
    if (state_ != nullptr) src_delete(state_);
    state_ = nullptr;
}

bool RateConverter::prepare(int in_rate) {
    in_rate_ = in_rate;
    if (in_rate == out_rate_) {
        drop();
        return true;
    }
    drop();
    ratio_ = static_cast<double>(out_rate_) / in_rate;
    // It converts between ratios of 1/256 and 256 only; anything further has no converter.
    if (src_is_valid_ratio(ratio_) == 0) return false;
    int error = 0;
    state_ = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error);
    if (error != 0 && state_ != nullptr) drop();
    return state_ != nullptr;
}

void RateConverter::reset(int expected_rate) {
    len_ = 0;
    pos_ = 0;
    next_rate_ = 0;
    source_ended_ = false;
    ended_ = false;
    if (expected_rate > 0 && expected_rate == in_rate_ && state_ != nullptr) {
        src_reset(state_);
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
        if (state_ == nullptr && in_rate_ == out_rate_) {
            // Equal rates: the frames as they are.
            if (!draining) {
                const int n = std::min(len_ - pos_, frames - made);
                std::memcpy(out + 2 * made, buf_.data() + 2 * pos_, sizeof(float) * 2 * n);
                pos_ += n;
                made += n;
                continue;
            }
        } else if (state_ != nullptr) {
            // end_of_input tells libsamplerate that no more input follows: it flushes its filter.
            SRC_DATA data{};
            data.data_in = buf_.data() + 2 * pos_;
            data.input_frames = draining ? 0 : len_ - pos_;
            data.data_out = out + 2 * made;
            data.output_frames = frames - made;
            data.end_of_input = draining ? 1 : 0;
            data.src_ratio = ratio_;
            const int error = src_process(state_, &data);
            const auto used = static_cast<int>(data.input_frames_used);
            const auto written = static_cast<int>(data.output_frames_gen);
            pos_ += used;
            made += written;
            const bool stuck = error != 0 || (!draining && used == 0 && written == 0);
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
