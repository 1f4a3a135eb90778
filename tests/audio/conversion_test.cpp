// Tests of the stereo down-mix of Vorbis layouts and of the linear rate converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/channel_mix.h"
#include "audio/linear_resampler.h"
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

// A source that hands out a prepared signal in uneven chunks at a stated rate.
class ScriptedSource final : public StereoSource {
  public:
    ScriptedSource(std::vector<float> stereo, int rate) : data_(std::move(stereo)), rate_(rate) {}
    int read_stereo(float* out, int max_frames, int* rate) override {
        const int left = static_cast<int>(data_.size() / 2) - pos_;
        const int n = std::min({max_frames, left, 333 + (calls_++ % 5) * 101});
        std::copy(data_.begin() + 2 * pos_, data_.begin() + 2 * (pos_ + n), out);
        pos_ += n;
        *rate = rate_;
        return n;
    }

  private:
    std::vector<float> data_;
    int rate_;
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

std::vector<float> run(LinearResampler& r, StereoSource& src, int request) {
    std::vector<float> all;
    std::vector<float> chunk(2 * static_cast<std::size_t>(request));
    for (;;) {
        const int n = r.produce(src, chunk.data(), request);
        all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * n);
        if (n < request) return all;
    }
}

TEST(LinearResampler, EqualRatesPassEveryFrameThroughUnchanged) {
    const std::vector<float> in = ramp_stereo(10007);
    ScriptedSource src(in, 44100);
    LinearResampler r(44100);
    EXPECT_EQ(run(r, src, 1000), in);
    EXPECT_TRUE(r.ended());
}

TEST(LinearResampler, DoublingTheRateInterpolatesMidpoints) {
    const int frames = 5000;
    const std::vector<float> in = ramp_stereo(frames);
    ScriptedSource src(in, 22050);
    LinearResampler r(44100);
    const std::vector<float> out = run(r, src, 777);
    ASSERT_EQ(out.size(), 2 * in.size());  // twice the frames
    for (int j = 0; j + 1 < frames; ++j) {
        ASSERT_EQ(out[4 * static_cast<std::size_t>(j)], in[2 * static_cast<std::size_t>(j)]);
        ASSERT_NEAR(
            out[4 * static_cast<std::size_t>(j) + 2],
            0.5f * (in[2 * static_cast<std::size_t>(j)] + in[2 * static_cast<std::size_t>(j) + 2]),
            1e-7);
    }
}

struct RateCase {
    int in_rate;
    double min_level;  // what linear interpolation leaves of a 1 kHz tone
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
    LinearResampler r(44100);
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
