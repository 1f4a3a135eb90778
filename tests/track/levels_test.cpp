// Tests of the track generator's level meter (tools/track/levels.h) and of its band carving
// (band_carve.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/spectrum_analyser.h"
#include "tools/track/band_carve.h"
#include "tools/track/levels.h"

namespace tessora::track {
namespace {

// The signal on the left, half of it on the right, faded in and out over 512 frames so that the
// cut ends do not ring above it.
std::vector<float> stereo_of(double (*f)(int), int frames) {
    std::vector<float> v(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const int edge = std::min(i, frames - 1 - i);
        const double fade = edge < 512 ? 0.5 - 0.5 * std::cos(kPi * edge / 512.0) : 1.0;
        v[2 * static_cast<std::size_t>(i)] = static_cast<float>(fade * f(i));
        v[2 * static_cast<std::size_t>(i) + 1] = static_cast<float>(0.5 * fade * f(i));
    }
    return v;
}

TEST(Levels, TruePeakFindsWhatLiesBetweenTheSamples) {
    struct Case {
        const char* name;
        double (*signal)(int);
        double sample_peak;
        double true_peak;
    };
    const Case cases[] = {
        // A quarter-rate sine sampled at 45 degrees: every sample is 0.707 of the crest.
        {"quarter-rate sine between its crests",
         [](int i) { return 0.9 * std::sin(kPi * (0.5 * i + 0.25)); }, 0.9 * std::sqrt(0.5), 0.9},
        {"quarter-rate sine on its crests", [](int i) { return 0.9 * std::sin(kPi * 0.5 * i); },
         0.9, 0.9},
        {"constant", [](int) { return -0.5; }, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        const Levels l = measure_levels(stereo_of(c.signal, 4096));
        EXPECT_NEAR(l.sample_peak, c.sample_peak, 1e-6) << c.name;
        // The ends of a cut signal ring a little: read the true peak to 1 %.
        EXPECT_NEAR(l.true_peak, c.true_peak, 0.01 * c.true_peak + 0.01) << c.name;
        EXPECT_GE(l.true_peak, l.sample_peak) << c.name;
    }
    EXPECT_NEAR(to_dbfs(std::pow(10.0, -1.0 / 20.0)), -1.0, 1e-12);
}

// What bin 20 reads of a carved 430 Hz tone, next to a 1.5 kHz tone that must stay.
TEST(BandCarve, EmptiesOrTurnsDownTheBandAndKeepsTheRest) {
    const int frames = 44100;
    const double band_hz = 20 * 44100 / 2048.0;
    const double kept_hz = 70 * 44100 / 2048.0;
    Bus bus(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double v = 0.3 * std::sin(2 * kPi * band_hz * i / kRate) +
                         0.3 * std::sin(2 * kPi * kept_hz * i / kRate);
        bus[2 * static_cast<std::size_t>(i)] = static_cast<float>(v);
        bus[2 * static_cast<std::size_t>(i) + 1] = static_cast<float>(v);
    }
    // Removed, turned down to a quarter, and removed by a band that is the overlap of two.
    struct Case {
        const char* name;
        std::vector<Band> bands;
        float band_reads;  // what bin 20 reads after the carve
    };
    const Case cases[] = {
        {"removed", {{300.0, 600.0}}, 0.0f},
        {"a quarter", {{300.0, 600.0, 0.25}}, 0.075f},
        {"a quarter of a half", {{300.0, 600.0, 0.25}, {400.0, 1000.0, 0.5}}, 0.0375f},
    };
    for (const Case& c : cases) {
        Bus carved = bus;
        carve_bands(carved, c.bands, 20.0);
        SpectrumAnalyser analyser;
        std::vector<float> window(SpectrumAnalyser::kWindow);
        float spectrum[SpectrumAnalyser::kBins];
        for (int i = 0; i < SpectrumAnalyser::kWindow; ++i)
            window[static_cast<std::size_t>(i)] = carved[2 * static_cast<std::size_t>(20000 + i)];
        analyser.analyse(window.data(), spectrum);
        EXPECT_NEAR(spectrum[20], c.band_reads, 1e-5f) << c.name;
        EXPECT_NEAR(spectrum[70], 0.3f, 0.003f) << c.name;
    }
}

}  // namespace
}  // namespace tessora::track
