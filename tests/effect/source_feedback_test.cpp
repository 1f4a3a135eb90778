// Tests of the flash and the letterbox bars that feed the frame back into the source layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effect/source_feedback.h"

namespace tessora {
namespace {

// Checks two routines that write the source layer from the frame: one fills the whole layer, the
// other rewrites only the rows at the top and bottom. Each case builds a fresh Layers, fills both
// buffers with known words, makes one call and compares the source with the expected words. The
// guard check comes last, so nothing carries over from one call to the next.
constexpr std::uint32_t kGuard = 0xA5A5A5A5u;
constexpr std::int32_t kPad = 16;  // guard words on each side of each buffer

// A frame and a source layer with guard words around both, to catch writes and reads outside.
struct Layers {
    std::vector<std::uint32_t> frame_store =
        std::vector<std::uint32_t>(kFramePixels + 2 * kPad, kGuard);
    std::vector<std::uint32_t> source_store =
        std::vector<std::uint32_t>(kFramePixels + 2 * kPad, kGuard);
    // Points into the vector declared above, so the stores must stay ahead of the pointers in the
    // struct, and a copied Layers would still point at the original's storage.
    std::uint32_t* frame = frame_store.data() + kPad;
    std::uint32_t* source = source_store.data() + kPad;

    // Looks at the source's guards for stray writes. A read outside the frame shows up
    // differently: the guard word would feed into a source pixel and spoil its expected value.
    void expect_guards() const {
        for (std::int32_t i = 0; i < kPad; ++i) {
            EXPECT_EQ(source_store[i], kGuard);
            EXPECT_EQ(source_store[kPad + kFramePixels + i], kGuard);
        }
    }
};

TEST(FlashSource, ShiftsEveryFrameWordLeftBy16) {
    Layers l;
    for (std::int32_t k = 0; k < kFramePixels; ++k) {
        l.frame[k] = 0x00123456u;
        l.source[k] = 7u;
    }
    l.frame[1] = 0x00FFFFFFu;
    l.frame[kFramePixels - 1] = 0xABCD0001u;  // the top 16 bits are lost
    flash_source(l.source, l.frame);
    EXPECT_EQ(l.source[0], 0x34560000u);
    EXPECT_EQ(l.source[1], 0xFFFF0000u);
    EXPECT_EQ(l.source[kFramePixels / 2], 0x34560000u);
    EXPECT_EQ(l.source[kFramePixels - 1], 0x00010000u);
    // A shifted word has zeros in its low 16 bits, so no result can equal the fill value 7, and a
    // 7 left over means a skipped pixel.
    std::int32_t unchanged = 0;
    for (std::int32_t k = 0; k < kFramePixels; ++k) {
        unchanged += l.source[k] == 7u;
    }
    EXPECT_EQ(unchanged, 0);
    EXPECT_EQ(l.frame[1], 0x00FFFFFFu);  // the frame is only read
    l.expect_guards();
}

TEST(LetterboxBars, FactorCyclesWithTheClockAndWraps) {
    struct Case {
        std::int32_t elapsed;
        std::uint32_t frame;
        std::uint32_t expected;
    };
    // The expected word is frame * m modulo 2^32, where m is elapsed % 32 + 1 and the remainder
    // takes the sign of elapsed. For 98031 the remainder is 15, so m = 16 and 2 becomes 0x20.
    const Case cases[] = {
        {0, 0x00123456u, 0x00123456u},                // m = 1: an exact copy
        {31, 0x00FFFFFFu, 0x1FFFFFE0u},               // m = 32
        {95, 0x00FFFFFFu, 0x1FFFFFE0u},               // m = 32
        {32, 0x00FFFFFFu, 0x00FFFFFFu},               // m = 1
        {15, 0x10000000u, 0x00000000u},               // m = 16: wraps to 0
        {2, 0x80000001u, 0x80000003u},                // m = 3, modulo 2^32
        {98031, 0x00000002u, 0x00000020u},            // m = 16
        {-1, 0x00FFFFFFu, 0x00000000u},               // remainder -1: m = 0
        {-31, 0x00000001u, 0xFFFFFFE2u},              // remainder -31: m = -30, modulo 2^32
        {-2147483647 - 1, 0x00000005u, 0x00000005u},  // remainder 0: m = 1
        {2147483647, 0x00000001u, 0x00000020u},       // remainder 31: m = 32
    };
    for (const Case& c : cases) {
        Layers l;
        for (std::int32_t k = 0; k < kFramePixels; ++k) {
            l.frame[k] = c.frame;
            l.source[k] = 9u;
        }
        update_letterbox_bars(l.source, l.frame, c.elapsed, true, true);
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(l.source[0], c.expected);
        EXPECT_EQ(l.source[kBarPixels - 1], c.expected);
        EXPECT_EQ(l.source[kBottomBarFirst], c.expected);
        EXPECT_EQ(l.source[kFramePixels - 1], c.expected);
        // These two words adjoin the bars on the inside, so they pin both inner edges to the exact
        // pixel.
        EXPECT_EQ(l.source[kBarPixels], 9u);
        EXPECT_EQ(l.source[kBottomBarFirst - 1], 9u);
        l.expect_guards();
    }
}

TEST(LetterboxBars, FlagsChooseBetweenFrameAndZeroAndRowsBetweenStayUntouched) {
    const bool flags[][2] = {{true, false}, {false, true}, {false, false}, {true, true}};
    for (const auto& flag : flags) {
        Layers l;
        for (std::int32_t k = 0; k < kFramePixels; ++k) {
            // The odd multiplier gives each pixel its own word, so a value taken from the wrong
            // pixel is noticed.
            l.frame[k] = static_cast<std::uint32_t>(k) * 2654435761u;
            l.source[k] = 0xC0FFEEu;
        }
        update_letterbox_bars(l.source, l.frame, 3, flag[0], flag[1]);  // m = 4
        std::int32_t wrong = 0;
        for (std::int32_t k = 0; k < kFramePixels; ++k) {
            const std::int32_t row = k / kFrameWidth;
            std::uint32_t expected = 0xC0FFEEu;
            // A bar whose flag is off must be written with 0, not left at its old value. The
            // limits 60 and 420 are spelled out so that the expected picture does not lean on the
            // bar constants.
            if (row < 60) {
                expected = flag[0] ? l.frame[k] * 4u : 0u;
            } else if (row >= 420) {
                expected = flag[1] ? l.frame[k] * 4u : 0u;
            }
            wrong += l.source[k] != expected;
        }
        EXPECT_EQ(wrong, 0) << "top " << flag[0] << " bottom " << flag[1];
        l.expect_guards();
    }
}

}  // namespace
}  // namespace tessora
