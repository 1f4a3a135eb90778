// Tests of the effect's number rules and of its random number generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "effect/number_rules.h"
#include "effect/random.h"

namespace tessora {
namespace {

// Also the result for values that do not fit, so a caller cannot tell an exact -2^31 from an
// overflow, an infinity or a NaN.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(TruncToInt32, TruncatesTowardZeroAndGivesIndefiniteOutOfRange) {
    struct Case {
        double in;
        std::int32_t out;
    };
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {0.999, 0},
        {-0.999, 0},  // a coordinate between -1 and 0 is column 0
        {-1.0, -1},
        {639.98046875, 639},
        {-7.5, -7},
        {2147483647.0, kMax},
        {2147483647.999, kMax},
        {2147483648.0, kMin},     // does not fit: integer indefinite
        {-2147483648.0, kMin},    // fits exactly
        {-2147483648.999, kMin},  // truncates to -2^31, which fits
        {-2147483649.0, kMin},    // does not fit
        {1e300, kMin},
        {-1e300, kMin},
        {std::numeric_limits<double>::infinity(), kMin},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::numeric_limits<double>::quiet_NaN(), kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trunc_to_int32(c.in), c.out) << c.in;
    }
}

TEST(TruncDifference, UsesTheExactRealDifference) {
    // This is 2^-149, far too small to survive next to 2^30 in a double's 53-bit significand. It
    // exposes an implementation that subtracts in double and then truncates.
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float a;
        float b;
        std::int32_t out;
    };
    // Truncation applies to the difference, not to the operands: 10.75 - 3.5 is 7.25 and gives 7,
    // and 100.5 - 100.75 is -0.25 and gives 0. Infinity minus infinity is NaN, hence kMin in the
    // last case.
    const Case cases[] = {
        {10.75f, 3.5f, 7},
        {3.5f, 10.75f, -7},
        {100.5f, 100.75f, 0},
        // 2^30 - 2^-149 rounds to 2^30 in double, but its truncation is 2^30 - 1.
        {1073741824.0f, tiny, 1073741823},
        {-1073741824.0f, -tiny, -1073741823},
        {tiny, 0.0f, 0},
        // 2^31 - 2^-149 truncates to INT32_MAX, which fits.
        {2147483648.0f, tiny, kMax},
        {2147483648.0f, 0.0f, kMin},
        {-2147483648.0f, 0.0f, kMin},
        {-2147483648.0f, tiny,
         kMin},  // just beyond -2^31 toward zero: still -2^31 after truncation
        {3.0e9f, -3.0e9f, kMin},
        {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), kMin},
        {std::numeric_limits<float>::infinity(), 1.0f, kMin},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trunc_difference_to_int32(c.a, c.b), c.out) << c.a << " - " << c.b;
    }
}

TEST(NumberRules, AbsWrapKeepsInt32MinAndHalvingTruncates) {
    EXPECT_EQ(abs_wrap(-5), 5);
    EXPECT_EQ(abs_wrap(5), 5);
    EXPECT_EQ(abs_wrap(kMax), kMax);
    EXPECT_EQ(abs_wrap(-kMax), kMax);
    // +2^31 has no int32 value, so the result stays negative. Code using abs_wrap as an extent
    // must cope with that; half of it is then -2^30.
    EXPECT_EQ(abs_wrap(kMin), kMin);
    EXPECT_EQ(abs_wrap(kMin) / 2, -1073741824);
}

TEST(NumberRules, ReplicateSpreadsThreeBytesModulo2To32) {
    EXPECT_EQ(replicate(0u), 0u);
    EXPECT_EQ(replicate(0x80u), 0x00808080u);
    EXPECT_EQ(replicate(255u), 0x00FFFFFFu);
    EXPECT_EQ(replicate(300u), 0x012D2D2Cu);
    // Both shifted copies fall off the top of the word, leaving the value itself.
    EXPECT_EQ(replicate(0x01000000u), 0x01000000u);
    // Separates OR from multiplying by 0x010101, which would wrap to 0xFFFEFEFF.
    EXPECT_EQ(replicate(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(NumberRules, FractionIsExactlyDrawOver32768) {
    EXPECT_EQ(fraction(0), 0.0);
    EXPECT_EQ(fraction(16384), 0.5);
    // Dividing by a power of two is exact, so equality can be tested directly: 640 - 640/32768 =
    // 639.98046875. The largest draw therefore still truncates to 639, the last column of a
    // 640-wide frame.
    EXPECT_EQ(fraction(32767) * 640.0, 639.98046875);
    EXPECT_EQ(fraction(32767) * 480.0, 479.9853515625);
    EXPECT_LT(fraction(32767), 1.0);
}

TEST(NumberRules, StoreFloatRoundsToNearestAndOverflowsToInfinity) {
    EXPECT_EQ(store_float(0.1), 0.1f);
    // 2^24 + 1 lies halfway between the floats 2^24 and 2^24 + 2.
    EXPECT_EQ(store_float(16777217.0), 16777216.0f);  // tie to even
    EXPECT_EQ(store_float(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store_float(-1e300), -std::numeric_limits<float>::infinity());
}

TEST(LcgRandom, FollowsTheClassicRunTimeSequenceFromStateOne) {
    LcgRandom random;
    EXPECT_EQ(random.state(), 1u);
    // The first value by hand: 1 * 214013 + 2531011 = 2745024, and shifting right by 16 gives 41.
    const std::int32_t expected[] = {41,    18467, 6334,  26500, 19169,
                                     15724, 11478, 29358, 26962, 24464};
    for (std::int32_t value : expected) {
        EXPECT_EQ(random.next(), value);
    }
    // The state is the full 32-bit word; the draw is bits 16..30 of it.
    random.set_state(0xFFFFFFFFu);
    // Unsigned arithmetic wraps modulo 2^32, so the all-ones state acts as -1: 2531011 - 214013 =
    // 2316998, whose draw is 35.
    const std::uint32_t after = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(random.next(), static_cast<std::int32_t>((after >> 16) & 0x7FFFu));
    EXPECT_EQ(random.state(), after);
}

TEST(LcgRandom, StaysWithinRangeAndCoversIt) {
    LcgRandom random;
    // Both trackers start at the opposite end of the range, so the final checks pass only if 0 and
    // 32767 were really drawn.
    std::int32_t lowest = 32767;
    std::int32_t highest = 0;
    // 2^20 draws average 32 for each of the 32768 possible values. The generator starts from a
    // fixed state, so the outcome is the same on every run.
    for (int i = 0; i < 1 << 20; ++i) {
        const std::int32_t r = random.next();
        // ASSERT ends the test at the first bad draw instead of reporting up to a million
        // failures.
        ASSERT_GE(r, 0);
        ASSERT_LE(r, LcgRandom::kMaxDraw);
        lowest = r < lowest ? r : lowest;
        highest = r > highest ? r : highest;
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

}  // namespace
}  // namespace tessora
