// Tests of the swarm's modes 1, 2 and the others, and of the fade test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/effect/swarm_fixture.h"

namespace tessora::testing {
namespace {

using SwarmModes = SwarmFixture;

float random_coordinate(std::int32_t draw, std::int32_t size) {
    return static_cast<float>(draw / 32768.0 * size);
}

TEST_F(SwarmModes, Mode1RePlacesASegmentWhoseXExtentCollapsed) {
    prepare(64, 48, 2);
    swarm.burst = 5;                           // pending bursts are neither spent nor changed
    segment(1) = {5.25f, 10.0f, 5.5f, 30.0f};  // dx 0, dy 20: processed first
    segment(0) = {20.0f, 7.25f, 40.0f, 7.5f};  // dx 20, dy 0: not re-placed
    draws().queue({16384, 0, 16384, 32767,     // jitter of segment 1
                   1000, 2000,                 // its new x1, x2
                   0, 16384, 32767, 16384});   // jitter of segment 0
    update(1);
    expect_segment(segment(1), random_coordinate(1000, 64), 10.0f - 10.0f,
                   random_coordinate(2000, 64),
                   static_cast<float>(30.0 - (32767 / 32768.0 * 20 - 10)));
    expect_segment(segment(0), 20.0f - 10.0f, 7.25f,
                   static_cast<float>(40.0 - (32767 / 32768.0 * 20 - 10)), 7.5f);
    EXPECT_EQ(draws().taken, 10);  // no kick, no burst test
    EXPECT_EQ(swarm.burst, 5);
    EXPECT_EQ(swarm.threshold, 0.2);
}

TEST_F(SwarmModes, Mode1TreatsAnOutOfRangeExtentAsCollapsed) {
    prepare(64, 48, 1);
    segment(0) = {5.0e9f, 1.0f, -5.0e9f, 1.0f};  // dx = |INT32_MIN| = INT32_MIN < 1
    draws().queue({16384, 16384, 16384, 16384, 32767, 0});
    update(1);
    EXPECT_EQ(segment(0).x1, random_coordinate(32767, 64));
    EXPECT_EQ(segment(0).x2, 0.0f);
    EXPECT_EQ(draws().taken, 6);
}

TEST_F(SwarmModes, Mode2RePlacesInXThenInYThenRunsTheFadeTest) {
    prepare(64, 48, 1);
    segment(0) = {5.25f, 10.5f, 5.5f, 10.75f};  // both extents below 1
    draws().queue({9, 9, 9, 9, 100, 200, 300, 400});
    update(2);
    expect_segment(segment(0), random_coordinate(100, 64), random_coordinate(300, 48),
                   random_coordinate(200, 64), random_coordinate(400, 48));
    EXPECT_EQ(draws().taken, 4 + 4 + 1);
}

TEST_F(SwarmModes, Mode2LeavesASegmentWithBothExtentsAlone) {
    prepare(64, 48, 1);
    segment(0) = {10.0f, 10.0f, 20.0f, 30.0f};
    draws().queue({16384, 16384, 16384, 16384});
    update(2);
    expect_segment(segment(0), 10.0f, 10.0f, 20.0f, 30.0f);
    EXPECT_EQ(draws().taken, 4 + 1);
}

TEST_F(SwarmModes, OtherModesDrawTheOldSegmentThenThrowItElsewhere) {
    for (std::int32_t mode : {3, 7, -1, 2147483647, -2147483647 - 1}) {
        prepare(64, 48, 2);
        std::fill(source.begin(), source.end(), 3u);
        swarm.burst = 4;
        segment(1) = {0.0f, 0.0f, 9.0f, 0.0f};  // along row 0, which the blur never writes
        segment(0) = {0.0f, 47.0f, 5.0f, 47.0f};
        draws().queue({1, 2, 3, 4, 5, 6, 7, 8});
        update(mode);
        SCOPED_TRACE(mode);
        expect_segment(segment(1), random_coordinate(1, 64), random_coordinate(2, 48),
                       random_coordinate(3, 64), random_coordinate(4, 48));
        expect_segment(segment(0), random_coordinate(5, 64), random_coordinate(6, 48),
                       random_coordinate(7, 64), random_coordinate(8, 48));
        for (std::int32_t x = 0; x <= 9; ++x) {
            EXPECT_EQ(frame[x], 0x00030303u) << x;
        }
        EXPECT_EQ(frame[47 * 64 + 5], 0x00030303u);
        EXPECT_EQ(draws().taken, 4 * 2 + 1);
        EXPECT_EQ(swarm.burst, 4);
    }
}

TEST_F(SwarmModes, OnlyModeZeroKicksAndRunsTheBurstTest) {
    for (std::int32_t mode : {1, 2, 3, 7, -1}) {
        prepare(64, 48, 3000);
        for (Segment& s : swarm.segments) {
            s = {10.0f, 10.0f, 20.0f,
                 30.0f};  // extents 10 and 20: never re-placed, not moved by 16384
        }
        spectrum[12] = 0.3f;
        swarm.burst = 15;
        update(mode);
        EXPECT_EQ(swarm.burst, 15) << mode;
        EXPECT_EQ(draws().taken, mode == 1 ? 4 * 3000 : 4 * 3000 + 1) << mode;  // + the fade test
    }
    prepare(64, 48, 3000);
    spectrum[12] = 0.3f;
    swarm.burst = 15;
    draws().fill = 32767;
    update(0);
    EXPECT_EQ(swarm.burst, 15);  // spent on 15 segments, then set again by the burst test
    EXPECT_EQ(draws().taken, 15 + 4 * 3000 + 2);
}

struct FadeCase {
    std::int32_t mode;
    float bin12;
    std::int32_t draw;
    bool fades;
};

const FadeCase kFades[] = {
    {2, 0.3f, 66, true},   // level 1, v = 100: 66 * 100 / 32768 = 0.2014 > 0.2
    {2, 0.3f, 65, false},  // 0.1984
    {3, 0.3f, 66, true},        {-1, 0.3f, 65, false}, {2, 0.0f, 32767, false},  // level 0: never
    {2, 0.0025f, 32767, false},  // level 0.01f lies just below 0.01: v = trunc(0.99999998) = 0
    {1, 0.3f, 32767, false},     // mode 1 has no fade test
    {0, 0.3f, 32767, false},     // mode 0 has the burst test instead
};

TEST_F(SwarmModes, FadeTestsDrawThresholdAndTheFadedFrame) {
    for (const FadeCase& c : kFades) {
        prepare(5, 2, 0);  // height 2: the tail's blur leaves the frame alone
        std::fill(frame.begin(), frame.end(), 0x00FFFFFFu);
        spectrum[12] = c.bin12;
        draws().queue({c.draw});
        update(c.mode);
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " bin " << c.bin12 << " draw " << c.draw);
        const std::uint32_t expected = c.fades ? 0x7Fu : 0x00FFFFFFu;
        EXPECT_EQ(frame, std::vector<std::uint32_t>(10, expected));
        if (c.mode != 0) {
            EXPECT_EQ(swarm.threshold, c.fades ? 0.2 + 0.01 : 0.2);
        }
    }
}

TEST_F(SwarmModes, SmallLevelsFadeOnlyAboveTheThreshold) {
    prepare(5, 2, 0);
    std::fill(frame.begin(), frame.end(), 0x00808080u);
    spectrum[12] =
        0.0078125f;  // level 2^-5, v = trunc(3.125) = 3: fades when draw * 3 / 32768 > 0.2
    draws().queue({2184});
    update(2);
    EXPECT_EQ(frame[0], 0x00808080u);
    EXPECT_EQ(swarm.threshold, 0.2);
    draws().queue({2185});
    update(2);
    EXPECT_EQ(frame[0], 0x40u);
    EXPECT_EQ(swarm.threshold, 0.2 + 0.01);
}

TEST_F(SwarmModes, AnEmptyFrameIsNotFadedButTheThresholdStillGrows) {
    prepare(4, 0, 0);
    spectrum[12] = 0.3f;
    draws().queue({32767});
    update(2);
    EXPECT_EQ(swarm.threshold, 0.2 + 0.01);
    EXPECT_EQ(frame,
              std::vector<std::uint32_t>(1, 0u));  // the placeholder cell is not part of the frame
}

TEST_F(SwarmModes, ModesShareTheThresholdAndKeepAPendingBurst) {
    prepare(5, 2, 0, 32767);
    spectrum[12] = 0.3f;
    update(0);  // burst: +0.02, burst 15
    update(2);  // fade: +0.01
    update(1);
    update(9);  // fade: +0.01
    EXPECT_EQ(swarm.threshold, 0.2 + 0.02 + 0.01 + 0.01);
    EXPECT_EQ(swarm.burst, 15);
}

}  // namespace
}  // namespace tessora::testing
