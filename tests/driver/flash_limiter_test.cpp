// Tests of the flash limiter (driver/flash_limiter.h) alone and inside the frame pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/flash_limiter.h"
#include "base/run_timeline.h"
#include "driver/frame_pass.h"
#include "driver/intro_state.h"

namespace tessora {
namespace {

// Which of the offered flash times a fresh limiter allows, as a string of 1s and 0s.
std::string allowed(const std::vector<std::int32_t>& times) {
    FlashLimiter limiter;
    std::string result;
    for (std::int32_t t : times) result += limiter.allow(t) ? '1' : '0';
    return result;
}

TEST(FlashLimiter, AllowsThreeInAnySecondCountingOnlyWhatHappened) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::vector<std::int32_t> times;
        std::string allowed;
    };
    const Case cases[] = {
        {{}, ""},
        {{0, 0, 0}, "111"},  // three at once are three
        {{0, 0, 0, 0}, "1110"},
        {{0, 16, 33, 50, 66}, "11100"},             // silence at 60 passes a second
        {{0, 16, 33, 999}, "1110"},                 // the first is 999 ms old: still in the second
        {{0, 16, 33, 1000}, "1111"},                // 1000 ms old: out of it
        {{0, 16, 33, 1000, 1015, 1016}, "111101"},  // each new one waits for the oldest to leave
        {{0, 16, 33, 500, 1000, 1016, 1033}, "1110111"},  // a refused one takes no place
        {{0, 500, 900, 1400, 1499, 1500}, "111101"},
        {{-5000, -4990, -4980, -4001, -4000}, "11101"},  // any 32-bit times
        {{lo, lo, lo, lo + 999, lo + 1000}, "11101"},
        {{hi - 2, hi - 1, hi, hi}, "1110"},
        {{lo, 0, hi, hi}, "1111"},              // far apart: no overflow in the difference
        {{1000, 1001, 1002, 0, 500}, "11100"},  // a clock going back: no time has passed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(allowed(c.times), c.allowed) << ::testing::PrintToString(c.times);
    }
}

TEST(FlashLimiter, CountsWhatItRefused) {
    FlashLimiter limiter;
    for (std::int32_t t = 0; t < 2000; t += 10) limiter.allow(t);  // 200 offered, 6 allowed
    EXPECT_EQ(limiter.refused(), 194);
}

// The intro's run after start-up, on the heap (the buffers are 2.4 MiB).
std::unique_ptr<IntroState> started_run() {
    auto run = std::make_unique<IntroState>();
    run->start();
    return run;
}

bool same_picture(const IntroState& a, const IntroState& b) {
    for (std::int32_t k = 0; k < kFramePixels; ++k) {
        if (a.buffers.frame[k] != b.buffers.frame[k] || a.buffers.source[k] != b.buffers.source[k])
            return false;
    }
    return true;
}

// With an all-zero spectrum every pass fires: the limited run flashes in passes 0, 1, 2, then
// again from pass 60 (1000 ms) on; it is the exact run until the first refused flash, then not;
// a pass that does not fire never reaches the limiter.
TEST(FlashLimiter, TheFramePassAsksItOnlyWhenTheTriggerFires) {
    auto exact = started_run();
    auto limited = started_run();
    FlashLimiter limiter;
    for (int n = 0; n < 120; ++n) {
        const std::int32_t elapsed = elapsed_of_pass(n, 60);
        exact->pass(elapsed);
        limited->pass(elapsed, BarFlags{}, &limiter);
        if (n < 3) {
            ASSERT_TRUE(same_picture(*exact, *limited)) << n;
        } else if (n == 3) {
            EXPECT_FALSE(same_picture(*exact, *limited));
        }
    }
    EXPECT_EQ(limiter.refused(), 120 - 6);

    // A spectrum that does not fire: the limiter hears of nothing.
    FlashLimiter quiet;
    limited->buffers.spectrum[20] = 0.0001f;  // above the quiet threshold, below the loud one
    for (int n = 120; n < 130; ++n) {
        limited->pass(elapsed_of_pass(n, 60), BarFlags{}, &quiet);
    }
    EXPECT_EQ(quiet.refused(), 0);
    // Still three to give at once: nothing was recorded.
    EXPECT_TRUE(quiet.allow(2200));
    EXPECT_TRUE(quiet.allow(2200));
    EXPECT_TRUE(quiet.allow(2200));
    EXPECT_FALSE(quiet.allow(2200));
}

}  // namespace
}  // namespace tessora
