// Tests of the long-term third-octave spectrum and its missing-band rule
// (tools/track/band_spectrum.h).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "tools/track/band_spectrum.h"

namespace tessora::track {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
const int kNominal[23] = {63,   80,   100,  125,  160,  200,  250,  315,  400,  500,  630,  800,
                          1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000};

// Ten seconds of one sine per band, each on the centre of the long transform's bin nearest the
// band's centre (so its leakage stays inside the band), at the amplitude `gain(nominal)`.
template <typename Gain>
std::vector<float> sine_per_band(Gain gain) {
    const std::size_t frames = 10 * kRate;
    std::vector<float> v(2 * frames, 0.0f);
    for (int b = 0; b < 23; ++b) {
        const double amp = gain(kNominal[b]);
        if (amp == 0.0) continue;
        const double centre = 1000.0 * std::pow(2.0, (b - 12) / 3.0);
        const double hz = std::round(centre * kLongWindow / kRate) * kRate / kLongWindow;
        for (std::size_t i = 0; i < frames; ++i) {
            const auto s =
                static_cast<float>(amp * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate));
            v[2 * i] += s;
            v[2 * i + 1] += s;
        }
    }
    return v;
}

TEST(BandSpectrum, EqualSinesGiveEqualBands) {
    const BandSpectrum s = band_spectrum(sine_per_band([](int) { return 0.02; }), kRate);
    ASSERT_EQ(s.bands.size(), 23u);
    for (int b = 0; b < 23; ++b) {
        EXPECT_EQ(s.bands[b].nominal_hz, kNominal[b]);
        // Each band holds a 23rd of the power.
        EXPECT_NEAR(s.bands[b].level_db, -10.0 * std::log10(23.0), 0.05) << kNominal[b];
        EXPECT_EQ(s.bands[b].exempt,
                  kNominal[b] == 400 || kNominal[b] == 500 || kNominal[b] == 6300);
    }
    EXPECT_NEAR(s.median_db, -10.0 * std::log10(23.0), 0.05);
    EXPECT_TRUE(s.missing_hz().empty());
}

TEST(BandSpectrum, FindsTheBandsFarUnderTheMedian) {
    struct Case {
        const char* name;
        std::set<int> quiet;  // bands played quieter
        double quiet_db;      // by this much, or silent when -inf
        std::vector<int> missing;
    };
    const double none = -INFINITY;
    const Case cases[] = {
        {"the lower mids silent", {315, 630, 800}, none, {315, 630, 800}},
        {"the trigger's three silent", {400, 500, 6300}, none, {}},
        {"30 dB down", {160, 5000}, -30.0, {160, 5000}},
        {"20 dB down", {160, 5000}, -20.0, {}},
        {"the top and the bottom silent", {63, 10000}, none, {63, 10000}},
    };
    for (const Case& c : cases) {
        const BandSpectrum s = band_spectrum(
            sine_per_band([&](int hz) {
                return c.quiet.count(hz) ? 0.02 * std::pow(10.0, c.quiet_db / 20.0) : 0.02;
            }),
            kRate);
        EXPECT_EQ(s.missing_hz(), c.missing) << c.name;
    }
}

TEST(BandSpectrum, SilenceMissesEveryBandButTheExemptOnes) {
    const BandSpectrum s = band_spectrum(std::vector<float>(2 * 20000, 0.0f), kRate);
    EXPECT_EQ(s.missing_hz().size(), 20u);
}

}  // namespace
}  // namespace tessora::track
