// Sample peak and 4x-oversampled true peak of a stereo signal.
#include "levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tessora::track {
namespace {

constexpr int kPhases = 4;  // upsampling factor
constexpr int kTaps = 64;   // interpolator taps per phase, centred on the point

// The interpolator's weights for the points 1/4, 2/4 and 3/4 of the way between two samples.
std::array<std::array<double, kTaps>, kPhases> make_weights() {
    std::array<std::array<double, kTaps>, kPhases> w{};
    const double pi = 3.14159265358979323846;
    for (int p = 1; p < kPhases; ++p) {
        const double frac = static_cast<double>(p) / kPhases;
        for (int k = 0; k < kTaps; ++k) {
            const double x = frac - (k - kTaps / 2 + 1);  // distance from sample k, in samples
            const double sinc = std::sin(pi * x) / (pi * x);
            const double hann = 0.5 + 0.5 * std::cos(pi * x / (kTaps / 2));
            w[p][k] = sinc * hann;
        }
    }
    return w;
}

}  // namespace

Levels measure_levels(const std::vector<float>& stereo) {
    static const auto weights = make_weights();
    Levels out;
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    for (int c = 0; c < 2; ++c) {
        auto at = [&](std::int64_t i) {
            return i >= 0 && i < frames ? static_cast<double>(stereo[2 * i + c]) : 0.0;
        };
        for (std::int64_t i = 0; i < frames; ++i) {
            const double s = std::fabs(at(i));
            out.sample_peak = std::max(out.sample_peak, s);
            out.true_peak = std::max(out.true_peak, s);
            for (int p = 1; p < kPhases; ++p) {
                double v = 0.0;
                for (int k = 0; k < kTaps; ++k) v += weights[p][k] * at(i + k - kTaps / 2 + 1);
                out.true_peak = std::max(out.true_peak, std::fabs(v));
            }
        }
    }
    return out;
}

double to_dbfs(double level) {
    return level > 0.0 ? 20.0 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

}  // namespace tessora::track
