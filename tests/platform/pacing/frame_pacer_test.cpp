// Tests of the frame pacer's per-call least time and of the least time kept after a full-screen
// flip.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/pacing/frame_pacer.h"
#include "tests/support/scripted_clock.h"

namespace tessora::test {
namespace {

using namespace std::chrono;

using platform::ScriptedClock;

TEST(AfterFlipMinimum, IsThreeQuartersOfTheRefreshPeriod) {
    struct Case {
        std::uint32_t hz;
        microseconds expected;
    };
    const Case cases[] = {
        {60, microseconds(12500)},
        {75, microseconds(10000)},
        {120, microseconds(6250)},
        {144, microseconds(5208)},
        {500, microseconds(1500)},
        {24, microseconds(31250)},
        // Nothing reported, or a value no display has: read as 60 Hz.
        {0, microseconds(12500)},
        {23, microseconds(12500)},
        {501, microseconds(12500)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(duration_cast<microseconds>(platform::after_flip_minimum(c.hz)), c.expected)
            << c.hz << " Hz";
    }
}

// On a 75 Hz display a flip-paced pass held to 1/60 s as well would miss a blank at its next
// lock. Passes that the flips already spaced one refresh apart must not wait
// at all; passes whose flip did not wait are still held to the guard.
TEST(FramePacer, PassesPacedByTheirFlipsAreNotHeldAgain) {
    const auto frame_time = ceil<steady_clock::duration>(duration<double>(1.0 / 60));
    const auto refresh = duration_cast<steady_clock::duration>(duration<double>(1.0 / 75));
    struct Case {
        const char* what;
        steady_clock::duration work;      // each pass, flip waits included
        steady_clock::duration expected;  // between two pace() returns
    };
    const Case cases[] = {
        {"flips that wait for a 75 Hz display", refresh, refresh},
        {"flips that do not wait", milliseconds(2), platform::after_flip_minimum(75)},
    };
    for (const Case& c : cases) {
        ScriptedClock clock;
        platform::FramePacer pacer(clock, frame_time);
        std::vector<platform::SteadyTime> returns;
        for (int pass = 0; pass < 6; ++pass) {
            clock.time += c.work;
            pacer.pace(platform::after_flip_minimum(75));
            returns.push_back(clock.time);
        }
        for (std::size_t i = 1; i < returns.size(); ++i) {
            EXPECT_EQ(returns[i] - returns[i - 1], c.expected) << c.what << ", pass " << i;
        }
    }
}

TEST(FramePacer, ALeastTimeForOneCallDoesNotChangeTheNext) {
    ScriptedClock clock;
    platform::FramePacer pacer(clock, milliseconds(16));
    const platform::SteadyTime start = clock.time;
    pacer.pace();                 // returns at once: 0
    pacer.pace(milliseconds(4));  // 4
    pacer.pace();                 // 20
    pacer.pace(milliseconds(0));  // no wait: 20
    clock.time += milliseconds(1);
    pacer.pace();  // 36
    EXPECT_EQ(clock.time - start, milliseconds(36));
}

}  // namespace
}  // namespace tessora::test
