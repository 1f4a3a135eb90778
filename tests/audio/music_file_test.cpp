// Tests of the intro's music file tess.ogg as built: its format, its ending, and the spectrum it
// gives the effect.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/decoded_music.h"
#include "driver/frame_pass.h"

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

    // Passes at 60 per second between two times whose spectrum fires the flash.
    static int flashes(double from, double to) {
        float s[1024];
        int hits = 0;
        for (auto n = static_cast<std::int64_t>(from * 60); n < to * 60; ++n) {
            music_->spectrum_at(n * 1000 / 60, s);
            hits += flash_triggered(s) ? 1 : 0;
        }
        return hits;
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

// Music until the end title's last seconds; from 118 s on only the faint band that keeps the
// flash trigger quiet.
TEST_F(MusicFile, PlaysUntilTheEndThenHoldsOnlyTheFaintBand) {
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
    EXPECT_LT(peak, 3e-4f);
    EXPECT_GT(peak, 2e-5f);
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

// The flashes are where the music places them: a few in the drops, at most three in any second,
// none in the calm passages or in the silence at the end (the faint band holds bin 20).
TEST_F(MusicFile, FlashesOnlyWhereTheMusicPlacesThem) {
    for (double t = 0.0; t < 118.0; t += 0.5) {
        EXPECT_LE(flashes(t, t + 1.0), 3) << "the second from " << t << " s";
    }
    EXPECT_EQ(flashes(0.1, 15.9), 0) << "opening";
    EXPECT_EQ(flashes(66.0, 79.0), 0) << "breakdown";
    EXPECT_GE(flashes(33.0, 63.0), 10) << "drop";
    EXPECT_EQ(flashes(112.0, 120.0), 0) << "fade and silence at the end";
}

}  // namespace
}  // namespace tessora
