// Integrated loudness by ITU-R BS.1770 (see loudness.h).
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "dsp.h"

namespace tessora::track {
namespace {

// Turns interleaved stereo samples into one loudness figure. Both channels are filtered and
// squared into a shared row of 100 ms energy sums, overlapping blocks are built from those sums,
// and two gating passes choose which blocks are averaged. Work stays in linear power and goes to
// LUFS only for comparing with a gate and for the result.
constexpr double kOffset = -0.691;       // dB, makes a 1 kHz sine read its level
constexpr double kAbsoluteGate = -70.0;  // LUFS
constexpr double kRelativeGate =
    -10.0;  // LU under the loudness of the blocks over the absolute gate
constexpr double kBlockSeconds = 0.4;
constexpr double kStepSeconds = 0.1;

// The analogue corners of the two filters, as the standard's 48 kHz coefficients imply.
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kHighPassHz = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

double to_lufs(double power) {
    return power > 0.0 ? kOffset + 10.0 * std::log10(power)
                       : -std::numeric_limits<double>::infinity();
}

}  // namespace

KWeighting k_weighting(int rate) {
    KWeighting k{};
    {
        // Bilinear transform: the tangent prewarps the corner so that it lands on the same
        // frequency at any rate.
        const double t = std::tan(kPi * kShelfHz / rate);
        // Linear gain of the shelf's top, about 1.585; the coefficients below give exactly 1 at DC
        // and vh at half the rate.
        const double vh = std::pow(10.0, kShelfGainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + t / kShelfQ + t * t;
        k.shelf[0] = (vh + vb * t / kShelfQ + t * t) / a0;
        k.shelf[1] = 2.0 * (t * t - vh) / a0;
        k.shelf[2] = (vh - vb * t / kShelfQ + t * t) / a0;
        k.shelf[3] = 2.0 * (t * t - 1.0) / a0;
        k.shelf[4] = (1.0 - t / kShelfQ + t * t) / a0;
    }
    {
        const double t = std::tan(kPi * kHighPassHz / rate);
        const double a0 = 1.0 + t / kHighPassQ + t * t;
        // Left undivided by a0, so the passband gain is a0, about 1.005 at 48 kHz; 1 - 2 + 1 = 0
        // blocks DC.
        k.high_pass[0] = 1.0;
        k.high_pass[1] = -2.0;
        k.high_pass[2] = 1.0;
        k.high_pass[3] = 2.0 * (t * t - 1.0) / a0;
        k.high_pass[4] = (1.0 - t / kHighPassQ + t * t) / a0;
    }
    return k;
}

double integrated_loudness(const std::vector<float>& stereo, int rate) {
    const std::size_t frames = stereo.size() / 2;
    const auto step = static_cast<std::size_t>(std::lround(kStepSeconds * rate));
    const std::size_t block = 4 * step;
    if (rate <= 0 || frames < block) return -std::numeric_limits<double>::infinity();

    // The K-weighted power of each 100 ms step, both channels summed; a block is four steps.
    const KWeighting k = k_weighting(rate);
    std::vector<double> step_power(frames / step, 0.0);
    for (int c = 0; c < 2; ++c) {
        // New filters for each channel, so the left channel's state does not ring into the right.
        Biquad shelf = Biquad::with_coefficients(k.shelf);
        Biquad high_pass = Biquad::with_coefficients(k.high_pass);
        // Frames after the last whole step are ignored.
        for (std::size_t i = 0; i < step_power.size() * step; ++i) {
            const double y =
                high_pass.process(shelf.process(stereo[2 * i + static_cast<std::size_t>(c)]));
            step_power[i / step] += y * y;
        }
    }
    std::vector<double> blocks;
    // Neighbouring blocks share three steps: 10 steps give 7 blocks.
    for (std::size_t s = 0; s + 4 <= step_power.size(); ++s) {
        const double sum =
            step_power[s] + step_power[s + 1] + step_power[s + 2] + step_power[s + 3];
        // Divided by frames, not samples, so the channels' mean squares add rather than average.
        blocks.push_back(sum / static_cast<double>(block));
    }

    // Averages power, not decibels; returns 0 when no block passes.
    auto gated_mean = [&](double gate) {
        double sum = 0.0;
        std::size_t n = 0;
        for (double p : blocks) {
            if (to_lufs(p) > gate) {
                sum += p;
                ++n;
            }
        }
        return n > 0 ? sum / static_cast<double>(n) : 0.0;
    };
    const double over_absolute = gated_mean(kAbsoluteGate);
    if (over_absolute <= 0.0) return -std::numeric_limits<double>::infinity();
    const double relative_gate = to_lufs(over_absolute) + kRelativeGate;
    // A mean of -20 LUFS sets the gate at -30; one of -65 would give -75, so -70 holds.
    return to_lufs(gated_mean(std::max(kAbsoluteGate, relative_gate)));
}

}  // namespace tessora::track
