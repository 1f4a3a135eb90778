// Tests of the stereo down-mix of Vorbis layouts and of the rate converter, with its aliasing
// measured against linear interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/channel_mix.h"
#include "audio/rate_converter.h"
#include "audio/spectrum_analyser.h"
#include "audio_fixtures.h"

namespace tessora {
namespace {

struct MixCase {
    const char* name;
    std::vector<float> channels;  // one frame, a value per channel
    float left;
    float right;
};

class ChannelMixCase : public ::testing::TestWithParam<MixCase> {};

TEST_P(ChannelMixCase, MixesOneFrame) {
    const MixCase& c = GetParam();
    const int n = static_cast<int>(c.channels.size());
    std::vector<const float*> planar(c.channels.size());
    for (int i = 0; i < n; ++i)
        planar[static_cast<std::size_t>(i)] = &c.channels[static_cast<std::size_t>(i)];
    float out[2] = {-9.0f, -9.0f};
    ChannelMix(n).to_stereo(planar.data(), 1, out);
    EXPECT_NEAR(out[0], c.left, 1e-6) << c.name;
    EXPECT_NEAR(out[1], c.right, 1e-6) << c.name;
}

constexpr float kSide51 = 1.0f / (1.0f + 2 * 0.70710678f);  // a front channel's share in 5.1

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelMixCase,
    ::testing::Values(
        MixCase{"mono goes to both sides at full level", {0.5f}, 0.5f, 0.5f},
        MixCase{"stereo passes through", {0.3f, -0.2f}, 0.3f, -0.2f},
        MixCase{"3.0 centre to both",
                {0.0f, 1.0f, 0.0f},
                0.70710678f / 1.70710678f,
                0.70710678f / 1.70710678f},
        MixCase{"5.1 front left", {1, 0, 0, 0, 0, 0}, kSide51, 0.0f},
        MixCase{"5.1 rear right", {0, 0, 0, 0, 1, 0}, 0.0f, 0.70710678f * kSide51},
        MixCase{"5.1 LFE is dropped", {0, 0, 0, 0, 0, 1}, 0.0f, 0.0f},
        MixCase{"5.1 all full scale stays at full scale", {1, 1, 1, 1, 1, 1}, 1.0f, 1.0f},
        MixCase{"7.1 all full scale", {1, 1, 1, 1, 1, 1, 1, 1}, 1.0f, 1.0f},
        MixCase{"ten channels: their mean", {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, 0.5f, 0.5f}),
    [](const auto& info) { return testing::test_name(info.param.name); });

// A source that hands out prepared signals in uneven chunks, each part at its own rate (a
// chained file changes rate between parts).
class ScriptedSource final : public StereoSource {
  public:
    struct Part {
        std::vector<float> stereo;
        int rate;
    };
    ScriptedSource(std::vector<float> stereo, int rate) {
        parts_.push_back({std::move(stereo), rate});
    }
    explicit ScriptedSource(std::vector<Part> parts) : parts_(std::move(parts)) {}
    int read_stereo(float* out, int max_frames, int* rate) override {
        while (part_ < parts_.size() && pos_ * 2 >= static_cast<int>(parts_[part_].stereo.size())) {
            ++part_;
            pos_ = 0;
        }
        if (part_ >= parts_.size()) return 0;
        const Part& p = parts_[part_];
        const int left = static_cast<int>(p.stereo.size() / 2) - pos_;
        const int n = std::min({max_frames, left, 333 + (calls_++ % 5) * 101});
        std::copy(p.stereo.begin() + 2 * pos_, p.stereo.begin() + 2 * (pos_ + n), out);
        pos_ += n;
        *rate = p.rate;
        return n;
    }

  private:
    std::vector<Part> parts_;
    std::size_t part_ = 0;
    int pos_ = 0;
    int calls_ = 0;
};

std::vector<float> ramp_stereo(int frames) {
    std::vector<float> s(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        s[2 * static_cast<std::size_t>(i)] = static_cast<float>(i) / frames;
        s[2 * static_cast<std::size_t>(i) + 1] = -static_cast<float>(i) / frames;
    }
    return s;
}

std::vector<float> both_channels(const std::vector<float>& mono) {
    std::vector<float> stereo(2 * mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    return stereo;
}

std::vector<float> run(RateConverter& r, StereoSource& src, int request) {
    std::vector<float> all;
    std::vector<float> chunk(2 * static_cast<std::size_t>(request));
    for (;;) {
        const int n = r.produce(src, chunk.data(), request);
        all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * n);
        if (n < request) return all;
    }
}

std::vector<float> left_channel(const std::vector<float>& stereo) {
    std::vector<float> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = stereo[2 * i];
    return mono;
}

// The naive converter: linear interpolation between the two source samples around output time
// j * in_rate / out_rate, without any filter; the yardstick the real one is measured against.
std::vector<float> linear_interpolation(const std::vector<float>& in, int in_rate, int out_rate) {
    std::vector<float> out;
    for (std::int64_t j = 0;; ++j) {
        const std::int64_t t = j * in_rate;
        const auto i = static_cast<std::size_t>(t / out_rate);
        if (i + 1 >= in.size()) return out;
        const float f = static_cast<float>(static_cast<double>(t % out_rate) / out_rate);
        out.push_back(in[i] + f * (in[i + 1] - in[i]));
    }
}

// Amplitude of the component at `freq` (Hz) in samples [from, from + count) at `rate`: a
// Hann-windowed single-frequency transform, scaled so that a sine of amplitude A reads A.
double amplitude_at(const std::vector<float>& x, std::size_t from, std::size_t count, double freq,
                    double rate) {
    const double pi = 3.14159265358979323846;
    double re = 0.0, im = 0.0, weight = 0.0;
    for (std::size_t n = 0; n < count; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(n) / count);
        const double phase = 2.0 * pi * freq * static_cast<double>(from + n) / rate;
        re += w * x[from + n] * std::cos(phase);
        im -= w * x[from + n] * std::sin(phase);
        weight += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / weight;
}

double decibels(double ratio) {
    return 20.0 * std::log10(std::max(ratio, 1e-12));
}

TEST(RateConverter, EqualRatesPassEveryFrameThroughUnchanged) {
    const std::vector<float> in = ramp_stereo(10007);
    ScriptedSource src(in, 44100);
    RateConverter r(44100);
    EXPECT_EQ(run(r, src, 1000), in);
    EXPECT_TRUE(r.ended());
}

TEST(RateConverter, KeepsTheTimeOfEverySample) {
    // A 1 kHz tone from 48 kHz lands on the same tone sampled at 44.1 kHz, with no delay: output
    // frame j stands at source time j / 44100 s.
    const double freq = 1000.0;
    ScriptedSource src(both_channels(testing::sine(freq, 48000, 0.5, 48000)), 48000);
    RateConverter r(44100);
    const std::vector<float> out = run(r, src, 777);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 44100.0, 2.0);
    const std::vector<float> ideal = testing::sine(freq, 44100, 0.5, 44100);
    double worst = 0.0;
    for (std::size_t j = 2000; j + 2000 < ideal.size(); ++j)
        worst = std::max(worst, static_cast<double>(std::fabs(out[2 * j] - ideal[j])));
    EXPECT_LT(worst, 1e-3);
}

TEST(RateConverter, FollowsARateChangeInsideTheSource) {
    // 5000 frames at 22.05 kHz, then 12000 at 48 kHz: each part keeps its length in time.
    ScriptedSource src({{both_channels(testing::sine(500, 22050, 0.5, 5000)), 22050},
                        {both_channels(testing::sine(500, 48000, 0.5, 12000)), 48000}});
    RateConverter r(44100);
    const std::vector<float> out = run(r, src, 1000);
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 10000.0 + 12000.0 * 44100 / 48000, 4.0);
    EXPECT_TRUE(r.ended());
}

// The fault the converter mends: a 48 kHz file converted by linear interpolation folds what lies
// above 22.05 kHz, and the images of what lies below, back into the audible band.
TEST(RateConverter, A48kHzSineAliasesFarLessThanThroughLinearInterpolation) {
    struct Case {
        double tone;   // Hz, in the 48 kHz source
        double alias;  // Hz, where linear interpolation puts its strongest alias at 44.1 kHz
    };
    constexpr int kIn = 48000, kOut = 44100;
    for (const Case c : {Case{23000, kOut - 23000.0}, Case{15000, kOut - (kIn - 15000.0)}}) {
        const std::vector<float> tone = testing::sine(c.tone, kIn, 0.5, kIn);
        ScriptedSource src(both_channels(tone), kIn);
        RateConverter r(kOut);
        const std::vector<float> converted = left_channel(run(r, src, 1024));
        const std::vector<float> linear = linear_interpolation(tone, kIn, kOut);
        ASSERT_GE(converted.size(), 40000u);
        ASSERT_GE(linear.size(), 40000u);
        const double converted_db =
            decibels(amplitude_at(converted, 4000, 32768, c.alias, kOut) / 0.5);
        const double linear_db = decibels(amplitude_at(linear, 4000, 32768, c.alias, kOut) / 0.5);
        std::printf("%.0f Hz at 48 kHz: alias at %.0f Hz %.1f dB (linear interpolation %.1f dB)\n",
                    c.tone, c.alias, converted_db, linear_db);
        EXPECT_GT(linear_db, -40.0) << c.tone;  // the fault is real and audible
        EXPECT_LT(converted_db, -100.0) << c.tone;
        if (c.tone < kOut / 2) {
            // In band the tone itself passes at its level.
            EXPECT_NEAR(amplitude_at(converted, 4000, 32768, c.tone, kOut), 0.5, 0.005);
        }
    }
}

// Alias rejection across the band that folds back: every tone between the output's Nyquist
// frequency (22.05 kHz) and the source's (24 kHz) lands at 44.1 kHz - f, inside the audible band;
// what reaches there is the converter's alias rejection. The worst case is the tone nearest the
// edge, where the filter's transition band ends.
TEST(RateConverter, RejectsEveryToneBetweenTheTwoNyquistFrequencies) {
    constexpr int kIn = 48000, kOut = 44100;
    double worst_db = -1000.0;
    double worst_tone = 0.0;
    for (double tone = 22100.0; tone < 24000.0; tone += 200.0) {
        ScriptedSource src(both_channels(testing::sine(tone, kIn, 0.5, kIn)), kIn);
        RateConverter r(kOut);
        const std::vector<float> converted = left_channel(run(r, src, 1024));
        ASSERT_GE(converted.size(), 40000u);
        const double db = decibels(amplitude_at(converted, 4000, 32768, kOut - tone, kOut) / 0.5);
        if (db > worst_db) {
            worst_db = db;
            worst_tone = tone;
        }
        std::printf("%.0f Hz at 48 kHz: alias at %.0f Hz %.1f dB\n", tone, kOut - tone, db);
    }
    std::printf("worst: %.0f Hz, %.1f dB\n", worst_tone, worst_db);
    EXPECT_LT(worst_db, -100.0) << worst_tone;
}

struct RateCase {
    int in_rate;
    double min_level;  // what the conversion leaves of a 1 kHz tone
};

class ConvertedPitch : public ::testing::TestWithParam<RateCase> {};

// A tone keeps its pitch through conversion: at 44.1 kHz it lands in the bin of its frequency.
TEST_P(ConvertedPitch, ToneLandsInItsBin) {
    const RateCase c = GetParam();
    const double freq = testing::bin_centre_hz(48, 44100);
    const int in_frames = c.in_rate / 2;
    const std::vector<float> mono = testing::sine(freq, c.in_rate, 0.9, in_frames);
    std::vector<float> stereo(2 * mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    ScriptedSource src(stereo, c.in_rate);
    RateConverter r(44100);
    const std::vector<float> out = run(r, src, 1024);
    const auto out_frames = static_cast<std::int64_t>(out.size() / 2);
    EXPECT_NEAR(static_cast<double>(out_frames), in_frames * 44100.0 / c.in_rate, 1.0);
    std::vector<float> window(2048);
    for (int i = 0; i < 2048; ++i)
        window[static_cast<std::size_t>(i)] = out[2 * static_cast<std::size_t>(4000 + i)];
    SpectrumAnalyser analyser;
    std::vector<float> spectrum(1024);
    analyser.analyse(window.data(), spectrum.data());
    EXPECT_EQ(testing::peak_bin(spectrum.data(), 1024), 48);
    EXPECT_GT(spectrum[48], 0.9 * c.min_level);
    EXPECT_LT(spectrum[48], 0.9 * 1.001);
}

INSTANTIATE_TEST_SUITE_P(Rates, ConvertedPitch,
                         ::testing::Values(RateCase{8000, 0.9}, RateCase{11025, 0.95},
                                           RateCase{22050, 0.98}, RateCase{32000, 0.99},
                                           RateCase{48000, 0.99}, RateCase{96000, 0.99}),
                         [](const auto& info) {
                             return "from" + std::to_string(info.param.in_rate) + "Hz";
                         });

}  // namespace
}  // namespace tessora
