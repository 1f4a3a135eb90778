// Tests of the line swarm's init and mode-0 update: placement, kicks, jitter, level and bursts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/effect/swarm_fixture.h"

namespace tessora::testing {
namespace {

using SwarmInit = SwarmFixture;
using SwarmMode0 = SwarmFixture;

TEST_F(SwarmInit, PlacesEverySegmentWithFourDrawsAndResetsTheFields) {
    swarm.level = 3.0f;
    swarm.threshold = 9.0;
    swarm.burst = 7;
    draws().queue({32767, 32767, 0, 0, 1, 2, 3, 4});
    draws().fill = 16384;
    swarm.init(640, 480);
    EXPECT_EQ(draws().taken, 12000);
    EXPECT_EQ(swarm.width, 640);
    EXPECT_EQ(swarm.height, 480);
    EXPECT_EQ(swarm.count, 3000);
    EXPECT_EQ(swarm.level, 0.0f);
    EXPECT_EQ(swarm.threshold, 0.2);
    EXPECT_EQ(swarm.burst, 1);
    expect_segment(segment(0), 639.98046875f, 479.9853515625f, 0.0f, 0.0f);
    expect_segment(segment(1), 5.0f / 256.0f, 30.0f / 1024.0f, 15.0f / 256.0f, 60.0f / 1024.0f);
    expect_segment(segment(2999), 320.0f, 240.0f, 320.0f, 240.0f);
}

TEST(SwarmInitWithGenerator, CoordinatesAreTheGeneratorsDrawsInOrder) {
    static LineSwarm swarm;
    swarm.init(640, 480);
    LcgRandom replay;
    std::int32_t mismatches = 0;
    for (const Segment& s : swarm.segments) {
        mismatches += s.x1 != static_cast<float>(replay.next() * 5.0 / 256.0);
        mismatches += s.y1 != static_cast<float>(replay.next() * 15.0 / 1024.0);
        mismatches += s.x2 != static_cast<float>(replay.next() * 5.0 / 256.0);
        mismatches += s.y2 != static_cast<float>(replay.next() * 15.0 / 1024.0);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(swarm.draws().state(), replay.state());
}

TEST_F(SwarmMode0, FirstUpdateAfterInitKicksTheLastSegmentByZeroBeforeItsJitter) {
    prepare(640, 480, 3000);
    swarm.burst = 1;                                // as init leaves it
    segment(2999) = {100.0f, 50.0f, 90.0f, 50.0f};  // x extent 10, y extent 0
    draws().queue({32767, 0, 0, 0, 0});             // kick, then x1 y1 x2 y2 jitter
    update(0);
    // The kick at burst 1 is 0; the jitter draw 0 moves x1 by 0 * 10 - 5 and x2 by -(0 - 5).
    expect_segment(segment(2999), 95.0f, 50.0f, 95.0f, 50.0f);
    EXPECT_EQ(swarm.burst, 0);
    EXPECT_EQ(draws().taken, 1 + 4 * 3000 + 1);
}

TEST_F(SwarmMode0, KickSizeFollowsTheDrawAndThePendingBurst) {
    struct Case {
        std::int32_t burst;
        std::int32_t draw;
        float h;
    };
    const Case cases[] = {
        {15, 32767, 7.0f}, {15, 0, -7.0f},   {14, 32767, 6.0f}, {14, 0, -7.0f},   {13, 16384, 0.0f},
        {3, 32767, 1.0f},  {2, 32767, 0.0f}, {2, 0, -1.0f},     {1, 32767, 0.0f}, {1, 0, 0.0f},
    };
    for (const Case& c : cases) {
        prepare(64, 48, 1);
        // A single point far outside the frame: its extents after the kick are the even
        // numbers 2|h|, so the jitter draws of 16384 leave it where the kick put it.
        segment(0) = {-500.5f, 700.25f, -500.5f, 700.25f};
        swarm.burst = c.burst;
        draws().queue({c.draw});
        update(0);
        SCOPED_TRACE(::testing::Message() << "burst " << c.burst << " draw " << c.draw);
        expect_segment(segment(0), -500.5f + c.h, 700.25f - c.h, -500.5f - c.h, 700.25f + c.h);
        EXPECT_EQ(swarm.burst, c.burst - 1);
        EXPECT_EQ(draws().taken, 1 + 4 + 1);
    }
}

TEST_F(SwarmMode0, ABurstIsSpentOnTheFirstSegmentsFromTheLastIndexDown) {
    prepare(64, 48, 20);
    for (std::int32_t i = 0; i < 20; ++i) {
        segment(i) = {-100.0f, -100.0f, -100.0f, -100.0f};
    }
    swarm.burst = 3;
    // Kicks for segments 19 (burst 3), 18 (burst 2) and 17 (burst 1), each before its jitter.
    draws().queue({0, 16384, 16384, 16384, 16384, 0, 16384, 16384, 16384, 16384, 0});
    update(0);
    expect_segment(segment(19), -101.0f, -99.0f, -99.0f, -101.0f);    // h = trunc(0 - 1) = -1
    expect_segment(segment(18), -101.0f, -99.0f, -99.0f, -101.0f);    // h = trunc(0 - 1) = -1
    expect_segment(segment(17), -100.0f, -100.0f, -100.0f, -100.0f);  // h = 0
    expect_segment(segment(16), -100.0f, -100.0f, -100.0f, -100.0f);
    EXPECT_EQ(swarm.burst, 0);
    EXPECT_EQ(draws().taken, 3 + 4 * 20 + 1);
}

TEST_F(SwarmMode0, JitterMovesByAFractionOfTheTruncatedExtentsCentred) {
    prepare(64, 48, 1);
    swarm.burst = 0;
    segment(0) = {10.0f, 20.0f, 30.5f, 25.0f};  // dx = |trunc(-20.5)| = 20, dy = 5: hx 10, hy 2
    draws().queue({32767, 0, 16384, 8192});
    update(0);
    // x1 + (32767/32768 * 20 - 10), y1 + (0 - 2), x2 - (10 - 10), y2 - (1.25 - 2)
    expect_segment(segment(0), 19.9993896484375f, 18.0f, 30.5f, 25.75f);
    EXPECT_EQ(draws().taken, 4 + 1);
}

TEST_F(SwarmMode0, ACollapsedSegmentDoesNotMoveWithoutAKick) {
    prepare(64, 48, 1, 32767);
    swarm.burst = 0;
    segment(0) = {10.25f, 20.5f, 11.0f, 19.75f};  // both extents below 1
    for (int pass = 0; pass < 3; ++pass) {
        update(0);
    }
    expect_segment(segment(0), 10.25f, 20.5f, 11.0f, 19.75f);
}

TEST_F(SwarmMode0, HugeExtentsUseTheIndefiniteIntegerAndStayDefined) {
    prepare(64, 48, 1);
    swarm.burst = 0;
    // x1 - x2 = 6e9 does not fit: dx = |INT32_MIN| = INT32_MIN, hx = -2^30.
    segment(0) = {3.0e9f, 1.0f, -3.0e9f, 1.0f};
    draws().queue({0, 0, 0, 0});
    update(0);
    EXPECT_EQ(segment(0).x1, static_cast<float>(static_cast<double>(3.0e9f) + 1073741824.0));
    EXPECT_EQ(segment(0).x2, static_cast<float>(static_cast<double>(-3.0e9f) - 1073741824.0));
    // Infinite coordinates stay infinite and are never drawn.
    segment(0) = {std::numeric_limits<float>::infinity(), 5.0f, 3.0f, 5.0f};
    draws().queue({16384, 16384, 16384, 16384});
    update(0);
    EXPECT_EQ(segment(0).x1, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isfinite(segment(0).x2));
}

TEST_F(SwarmMode0, CoordinatesBetweenMinusOneAndZeroAreInsideTheFrame) {
    struct Case {
        float x;
        bool drawn;
    };
    for (const Case& c :
         {Case{-0.5f, true}, Case{-0.999f, true}, Case{-1.0f, false}, Case{0.0f, true}}) {
        prepare(8, 8, 1);
        swarm.burst = 0;
        std::fill(source.begin(), source.end(), 7u);
        segment(0) = {c.x, 2.0f, c.x, 5.5f};  // column 0, rows 2..5; the blur never writes column 0
        update(0);
        for (std::int32_t y = 2; y <= 5; ++y) {
            EXPECT_EQ(frame[y * 8], c.drawn ? 0x00070707u : 0u) << "x " << c.x << " row " << y;
        }
    }
}

struct LevelCase {
    float bin12;
    float bin500;
    float level;
    std::int32_t first_firing_draw;  // smallest draw that starts a burst at threshold 0.2; -1: none
};

const LevelCase kLevels[] = {
    {0.3f, 0.0f, 1.0f, 55},            // sum 1.2 > 1: level 1, v = 120
    {0.125f, 0.0f, 0.5f, 110},         // v = 60
    {0.003f, 0.0f, 0.012f, 6554},      // v = 1: 6554 / 32768 = 0.2000122 > 0.2
    {0.0f, 0.2f, 0.6f, 92},            // bin 500 counts three times: v = 72
    {0.0020825f, 0.0f, 0.00833f, -1},  // level * 120 < 1: v = 0, never a burst
    {0.0f, 0.0f, 0.0f, -1},           {-0.5f, 0.0f, -2.0f, -1},  // no lower bound
};

TEST_F(SwarmMode0, LevelAndTheBurstTestsDrawThreshold) {
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(::testing::Message() << "bins " << c.bin12 << ", " << c.bin500);
        const std::int32_t first = c.first_firing_draw;
        for (std::int32_t draw : {first - 1, first, 32767}) {
            if (draw < 0) {
                continue;
            }
            prepare(16, 16, 0);
            spectrum[12] = c.bin12;
            spectrum[500] = c.bin500;
            draws().queue({draw, 32767});
            update(0);
            EXPECT_NEAR(swarm.level, c.level, 1e-6);
            EXPECT_LE(swarm.level, 1.0f);
            const bool fires = first >= 0 && draw >= first;
            EXPECT_EQ(swarm.threshold, fires ? 0.2 + 0.02 : 0.2) << "draw " << draw;
            EXPECT_EQ(swarm.burst, fires ? 15 : 1) << "draw " << draw;
            EXPECT_EQ(draws().taken, fires ? 2 : 1) << "draw " << draw;
        }
    }
}

TEST_F(SwarmMode0, LevelIsTheSumRoundedToFloatAndCappedAtOne) {
    prepare(16, 16, 0);
    spectrum[12] = 0.25f;
    spectrum[500] = 0.0f;
    update(0);
    EXPECT_EQ(swarm.level, 1.0f);  // exactly 1.0: not above, not capped, same value
    spectrum[12] = 0.1f;
    spectrum[500] = 0.1f;
    update(0);
    // 0.1f * 3 + 0.1f * 4 in double is 0.70000001043..., whose nearest float is 0.699999988;
    // computing in float would round after each step and give 0.700000048.
    EXPECT_EQ(swarm.level, 0.699999988079071044921875f);
    spectrum[12] = std::numeric_limits<float>::infinity();
    update(0);
    EXPECT_EQ(swarm.level, 1.0f);
    spectrum[12] = std::numeric_limits<float>::quiet_NaN();
    const double threshold = swarm.threshold;
    draws().queue({0, 32767});
    update(0);
    EXPECT_TRUE(std::isnan(swarm.level));
    EXPECT_EQ(swarm.threshold,
              threshold);  // v is the indefinite integer: no burst, even for draw 0
}

TEST_F(SwarmMode0, BurstSizeComesFromASecondDraw) {
    struct Case {
        std::int32_t draw;
        std::int32_t burst;
    };
    for (const Case& c :
         {Case{0, 0}, Case{2047, 0}, Case{2048, 1}, Case{16384, 8}, Case{32767, 15}}) {
        prepare(16, 16, 0);
        spectrum[12] = 0.3f;
        draws().queue({32767, c.draw});
        update(0);
        EXPECT_EQ(swarm.burst, c.burst) << c.draw;
        EXPECT_EQ(swarm.threshold, 0.2 + 0.02) << c.draw;  // grows even for a burst of 0
    }
}

TEST_F(SwarmMode0, ThresholdGrowsAndOnceAtOneHundredTwentyNoBurstCanStart) {
    prepare(16, 16, 0, 32767);
    spectrum[12] = 0.3f;
    double expected = 0.2;
    for (int pass = 0; pass < 10; ++pass) {
        update(0);
        expected += 0.02;
        EXPECT_EQ(swarm.threshold, expected);
    }
    swarm.threshold = 120.0;
    update(0);
    EXPECT_EQ(swarm.threshold, 120.0);
}

}  // namespace
}  // namespace tessora::testing
