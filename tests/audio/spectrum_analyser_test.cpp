// Tests of SpectrumAnalyser: bin positions, amplitude scaling, the Hann window, agreement with a
// plain DFT.
#include "audio/spectrum_analyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio_fixtures.h"

namespace tessora {
namespace {

using testing::peak_bin;
using testing::sine;

constexpr int kN = SpectrumAnalyser::kWindow;
constexpr int kBins = SpectrumAnalyser::kBins;
constexpr double kPi = 3.14159265358979323846;

struct BinCase {
    int bin;
    double amp;
};

class SineAtBinCentre : public ::testing::TestWithParam<BinCase> {};

// A sine centred on bin k reads its amplitude there, half of it in the two neighbours (the
// Hann window's main lobe) and nothing further out.
TEST_P(SineAtBinCentre, ReadsItsAmplitudeInItsBin) {
    const BinCase c = GetParam();
    SpectrumAnalyser analyser;
    const std::vector<float> x = sine(c.bin, kN, c.amp, kN, 0.7);
    std::vector<float> out(kBins, -1.0f);
    analyser.analyse(x.data(), out.data());
    EXPECT_EQ(peak_bin(out.data(), kBins), c.bin);
    EXPECT_NEAR(out[c.bin], c.amp, 1e-4 * c.amp + 1e-6);
    EXPECT_NEAR(out[c.bin - 1], c.amp / 2, 1e-4 * c.amp + 1e-6);
    if (c.bin + 1 < kBins) {
        EXPECT_NEAR(out[c.bin + 1], c.amp / 2, 1e-4 * c.amp + 1e-6);
    }
    for (int k = 0; k < kBins; ++k) {
        if (std::abs(k - c.bin) > 1) {
            EXPECT_LT(out[k], 2e-5 * c.amp + 1e-6) << "bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bins, SineAtBinCentre,
                         ::testing::Values(BinCase{12, 1.0}, BinCase{20, 0.5}, BinCase{300, 0.25},
                                           BinCase{500, 1.0}, BinCase{3, 0.8}, BinCase{1000, 0.01}),
                         [](const auto& info) { return "bin" + std::to_string(info.param.bin); });

// Half-way between two bins the Hann window reads 8 / (3 pi) of the amplitude in both, and ten
// bins away almost nothing; a window without tapering would leak about 3 % that far.
TEST(SpectrumAnalyser, SineBetweenBinsShowsTheHannShape) {
    SpectrumAnalyser analyser;
    const std::vector<float> x = sine(100.5, kN, 1.0, kN);
    std::vector<float> out(kBins);
    analyser.analyse(x.data(), out.data());
    const double scalloped = 8.0 / (3.0 * kPi);
    EXPECT_NEAR(out[100], scalloped, 2e-3);
    EXPECT_NEAR(out[101], scalloped, 2e-3);
    EXPECT_LT(out[90], 1e-3);
    EXPECT_LT(out[111], 1e-3);
    EXPECT_GT(out[90], 1e-5);  // but not zero: it is a window's leakage, not an ideal filter
}

TEST(SpectrumAnalyser, WeightsAreThePeriodicHannWindow) {
    SpectrumAnalyser analyser;
    EXPECT_EQ(analyser.weight(0), 0.0f);
    EXPECT_FLOAT_EQ(analyser.weight(kN / 2), 1.0f);
    EXPECT_FLOAT_EQ(analyser.weight(kN / 4), 0.5f);
    EXPECT_FLOAT_EQ(analyser.weight(1), analyser.weight(kN - 1));
}

// Every bin against a direct evaluation of the documented formula in double precision.
TEST(SpectrumAnalyser, MatchesAPlainDft) {
    std::vector<float> x(kN);
    std::uint32_t seed = 12345;
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>((seed >> 8) * (1.0 / 16777216.0) * 1.6 - 0.8);
    }
    SpectrumAnalyser analyser;
    std::vector<float> out(kBins);
    analyser.analyse(x.data(), out.data());
    for (int k = 0; k < kBins; k += 7) {
        double re = 0;
        double im = 0;
        for (int n = 0; n < kN; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * kPi * n / kN);
            re += x[n] * w * std::cos(2 * kPi * k * n / kN);
            im -= x[n] * w * std::sin(2 * kPi * k * n / kN);
        }
        const double expected = std::sqrt(re * re + im * im) / 1024.0 * (k == 0 ? 1.0 : 2.0);
        EXPECT_NEAR(out[k], expected, 2e-6 + 1e-4 * expected) << "bin " << k;
    }
}

TEST(SpectrumAnalyser, ConstantLevelReadsInTheDcBin) {
    SpectrumAnalyser analyser;
    const std::vector<float> x(kN, 0.25f);
    std::vector<float> out(kBins);
    analyser.analyse(x.data(), out.data());
    EXPECT_NEAR(out[0], 0.25, 1e-6);
    for (int k = 2; k < kBins; ++k) EXPECT_LT(out[k], 1e-6) << "bin " << k;
}

TEST(SpectrumAnalyser, SilenceIsExactlyZero) {
    SpectrumAnalyser analyser;
    const std::vector<float> x(kN, 0.0f);
    std::vector<float> out(kBins, 1.0f);
    analyser.analyse(x.data(), out.data());
    for (int k = 0; k < kBins; ++k) ASSERT_EQ(out[k], 0.0f) << "bin " << k;
}

// Full-scale input of any frequency stays at or below 1.
TEST(SpectrumAnalyser, FullScaleStaysWithinOne) {
    SpectrumAnalyser analyser;
    std::vector<float> out(kBins);
    for (double bin : {1.5, 7.0, 7.3, 250.5, 1023.0}) {
        const std::vector<float> x = sine(bin, kN, 1.0, kN, 0.3);
        analyser.analyse(x.data(), out.data());
        const float top = out[peak_bin(out.data(), kBins)];
        EXPECT_LE(top, 1.0f + 1e-4f) << "sine at bin " << bin;
        EXPECT_GT(top, 0.8f) << "sine at bin " << bin;
    }
}

// The window of a recording ending at a given index: what lies before the recording's start or
// beyond what it holds reads as silence, and the samples keep their places at both edges.
TEST(SpectrumAnalyser, WindowEndingAtAnIndexReadsSilenceOutsideTheRecording) {
    const std::int64_t count = 5000;
    std::vector<float> recording(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < recording.size(); ++i)
        recording[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i) + 0.5) * 0.5 +
                                          0.001 * static_cast<double>(i % 97));
    SpectrumAnalyser reference;
    SpectrumAnalyser analyser;
    std::vector<float> expected(kBins);
    std::vector<float> got(kBins);
    // Wholly before the start, partly, exactly the first window, inside, exactly the last, partly
    // beyond the end, wholly beyond.
    for (const std::int64_t end :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{100}, std::int64_t{kN}, std::int64_t{3001},
          count, count + 1, count + 600, count + kN}) {
        std::vector<float> window(kN, 0.0f);
        for (std::int64_t i = 0; i < kN; ++i) {
            const std::int64_t at = end - kN + i;
            if (at >= 0 && at < count)
                window[static_cast<std::size_t>(i)] = recording[static_cast<std::size_t>(at)];
        }
        reference.analyse(window.data(), expected.data());
        analyser.analyse_ending_at(recording.data(), count, end, got.data());
        for (int k = 0; k < kBins; ++k)
            ASSERT_EQ(got[k], expected[k]) << "window ending at " << end << ", bin " << k;
    }
}

}  // namespace
}  // namespace tessora
