// Tests of the track check's loudness meter (tools/track/loudness.h): the K-weighting, the level of
// known signals, the two gates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/track/loudness.h"

namespace tessora::track {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The coefficients ITU-R BS.1770 tabulates for 48 kHz: the design must give them back.
TEST(Loudness, KWeightingAt48kHzIsTheTabulatedFilter) {
    const KWeighting k = k_weighting(48000);
    const double shelf[5] = {1.53512485958697, -2.69169618940638, 1.19839281085285,
                             -1.69065929318241, 0.73248077421585};
    const double high_pass[5] = {1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(k.shelf[i], shelf[i], 1e-12) << "shelf " << i;
        EXPECT_NEAR(k.high_pass[i], high_pass[i], 1e-12) << "high-pass " << i;
    }
}

// Interleaved stereo: a sine of amplitude `left` and `right` (full scale 1.0) at `hz`.
std::vector<float> tone(int rate, double seconds, double hz, double left, double right) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> v(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double s = std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate);
        v[2 * i] = static_cast<float>(left * s);
        v[2 * i + 1] = static_cast<float>(right * s);
    }
    return v;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Loudness, ReadsKnownSignalsAndGatesQuietBlocks) {
    struct Case {
        const char* name;
        int rate;
        std::vector<float> signal;
        double lufs;
    };
    const int r = 44100;
    const double quiet = std::pow(10.0, -30.0 / 20.0);  // 30 dB down: under the relative gate
    const double near = std::pow(10.0, -6.0 / 20.0);    // 6 dB down: over it
    const Case cases[] = {
        // A full-scale 1 kHz sine in one channel reads -3.01 LUFS (the K-weighting adds nothing
        // there once the -0.691 dB offset is counted); in both channels its power doubles.
        {"1 kHz, one channel, 48 kHz", 48000, tone(48000, 10, 997, 1.0, 0.0), -3.01},
        {"1 kHz, one channel", r, tone(r, 10, 997, 1.0, 0.0), -3.01},
        {"1 kHz, both channels", r, tone(r, 10, 997, 1.0, 1.0), 0.0},
        {"1 kHz, both, at -20 dB", r, tone(r, 10, 997, 0.1, 0.1), -20.0},
        // The shelf and the high-pass, as the tabulated 48 kHz filter answers at 10 kHz and 20 Hz.
        {"10 kHz, both, 48 kHz", 48000, tone(48000, 10, 10000, 1.0, 1.0), 3.35},
        {"20 Hz, both, 48 kHz", 48000, tone(48000, 10, 20, 1.0, 1.0), -13.97},
        {"10 kHz, both", r, tone(r, 10, 10000, 1.0, 1.0), 3.35},
        // Silence is under the absolute gate and does not count.
        {"with silence after", r, joined(tone(r, 10, 997, 1.0, 1.0), tone(r, 10, 997, 0, 0)), 0.0},
        // 30 dB down is under the relative gate (10 LU under the ungated mean).
        {"with a quiet half", r, joined(tone(r, 10, 997, 1.0, 1.0), tone(r, 10, 997, quiet, quiet)),
         0.0},
        // 6 dB down is not: the loudness is that of the mean power of both halves.
        {"with a half 6 dB down", r,
         joined(tone(r, 10, 997, 1.0, 1.0), tone(r, 10, 997, near, near)),
         10.0 * std::log10((1.0 + near * near) / 2.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(integrated_loudness(c.signal, c.rate), c.lufs, 0.1) << c.name;
    }
}

TEST(Loudness, HasNoneForSilenceOrLessThanOneBlock) {
    EXPECT_TRUE(std::isinf(integrated_loudness(tone(44100, 5, 997, 0, 0), 44100)));
    EXPECT_TRUE(std::isinf(integrated_loudness(tone(44100, 0.39, 997, 1, 1), 44100)));
    EXPECT_TRUE(std::isfinite(integrated_loudness(tone(44100, 0.41, 997, 1, 1), 44100)));
}

}  // namespace
}  // namespace tessora::track
