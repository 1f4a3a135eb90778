// Tests of the intro's music file tess.ogg as built: its format, its ending, and the spectrum it gives the effect.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/decoded_music.h"

namespace tessora {
namespace {

class MusicFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        music_ = new DecodedMusic;
        loaded_ = music_->load(TESSORA_MUSIC_FILE);
    }
    static void TearDownTestSuite() {
        delete music_;
        music_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(loaded_) << TESSORA_MUSIC_FILE; }

    // Fraction of frames at 60 per second between two times whose spectrum fires the flash.
    static double flash_fraction(double from, double to) {
        float s[1024];
        int n = 0, hits = 0;
        for (int ms = static_cast<int>(from * 1000); ms < to * 1000; ms += 1000 / 60) {
            music_->spectrum_at(ms, s);
            hits += (s[20] < 0.00001f || s[20] + s[300] > 0.0003f);
            ++n;
        }
        return static_cast<double>(hits) / n;
    }

    static DecodedMusic* music_;
    static bool loaded_;
};

DecodedMusic* MusicFile::music_ = nullptr;
bool MusicFile::loaded_ = false;

TEST_F(MusicFile, IsTwoMinutesOfStereoAt44100) {
    EXPECT_EQ(music_->channels(), 2);
    EXPECT_EQ(music_->rate(), 44100);
    EXPECT_NEAR(music_->seconds(), 120.0, 0.01);
}

// Music until the end title's last seconds, silence from 118 s on.
TEST_F(MusicFile, PlaysUntilTheEndAndIsSilentFrom118Seconds) {
    const std::vector<float>& mono = music_->mono();
    auto rms = [&](double from, double to) {
        double sum = 0;
        const auto a = static_cast<std::size_t>(from * 44100),
                   b = static_cast<std::size_t>(to * 44100);
        for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(mono[i]) * mono[i];
        return std::sqrt(sum / static_cast<double>(b - a));
    };
    for (double t = 1.0; t < 112.0; t += 3.0)
        EXPECT_GT(rms(t, t + 1.0), 0.01) << "at " << t << " s";
    float peak = 0.0f;
    for (std::size_t i = 118 * 44100; i < mono.size(); ++i)
        peak = std::max(peak, std::fabs(mono[i]));
    EXPECT_LT(peak, 1e-4f);
}

// The swarm's level (bins 12 and 500) rises on the beat: the drums carry it.
TEST_F(MusicFile, MusicLevelFollowsTheBeat) {
    float s[1024];
    double on = 0, off = 0;
    int on_n = 0, off_n = 0;
    for (int ms = 32000; ms < 64000; ms += 10) {
        music_->spectrum_at(ms, s);
        const double level = std::min(1.0, 3.0 * s[500] + 4.0 * s[12]);
        if (ms % 500 < 100) {
            on += level;
            ++on_n;
        } else {
            off += level;
            ++off_n;
        }
    }
    EXPECT_GT(on / on_n, 2.0 * (off / off_n));
    EXPECT_GT(on / on_n, 0.2);
}

// The flashes come in waves: sparse passages and passages that flash in almost every frame.
TEST_F(MusicFile, FlashesComeInWaves) {
    EXPECT_LT(flash_fraction(16.0, 28.0), 0.7) << "build";
    EXPECT_LT(flash_fraction(66.0, 72.0), 0.5) << "breakdown";
    EXPECT_GT(flash_fraction(48.0, 64.0), 0.95) << "drop";
    EXPECT_GT(flash_fraction(118.0, 120.0), 0.99) << "silence at the end";
}

}  // namespace
}  // namespace tessora
