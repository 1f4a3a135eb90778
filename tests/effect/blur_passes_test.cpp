// Tests of the three in-place blur passes and of the fade.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effect/blur_passes.h"
#include "effect/frame_fade.h"

namespace tessora {
namespace {

enum class Pass { feedback, overlay, accumulate };

// A small frame and source layer with one blur pass applied through the shared entry points.
struct Grid {
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> frame;
    std::vector<std::uint32_t> source;
    std::uint32_t* cursor = nullptr;

    Grid(std::int32_t w, std::int32_t h, std::uint32_t frame_value, std::uint32_t source_value)
        : width(w), height(h), frame(w * h, frame_value), source(w * h, source_value) {}

    std::uint32_t& f(std::int32_t x, std::int32_t y) { return frame[y * width + x]; }
    std::uint32_t& s(std::int32_t x, std::int32_t y) { return source[y * width + x]; }

    void run(Pass pass, float factor) {
        switch (pass) {
            case Pass::feedback:
                blur_feedback_pass(frame.data(), source.data(), width, height, factor, cursor);
                break;
            case Pass::overlay:
                blur_overlay_pass(frame.data(), source.data(), width, height, factor, cursor);
                break;
            case Pass::accumulate:
                blur_accumulate_pass(frame.data(), source.data(), width, height, cursor);
                break;
        }
    }
};

// 4 x 4, frame all zero, source uniform: the interior's rows 1 and 2 (both columns alike),
// and the border untouched.
struct FourByFourCase {
    Pass pass;
    std::uint32_t source;
    float factor;
    std::uint32_t row1;
    std::uint32_t row2;
};

const FourByFourCase kFourByFour[] = {
    // Row 2 sees row 1's new values: p = 0x00141414 >> 2 = 0x00050505, t = 0x00050519.
    {Pass::feedback, 10, 1.0f, 0x00141414u, 0x051D1D19u},
    {Pass::feedback, 300, 1.0f, 0x012D2D2Cu, 0x012D2D2Cu},
    {Pass::overlay, 10, 1.0f, 0x14u, 0x19u},
    {Pass::accumulate, 10, 1.0f, 0x0Au, 0x10u},
    {Pass::overlay, 112, 1.0f, 0x00707070u, 0x00707070u},
    {Pass::accumulate, 112, 1.0f, 0x00707070u, 0x00707070u},
    {Pass::overlay, 111, 1.0f, 0xDEu, 0xC7u},
    {Pass::accumulate, 111, 1.0f, 0x6Fu, 0x154u},
    // blur_accumulate ignores its factor.
    {Pass::accumulate, 111, 0.0f, 0x6Fu, 0x154u},
    {Pass::accumulate, 111, 100.0f, 0x6Fu, 0x154u},
    {Pass::accumulate, 112, 100.0f, 0x00707070u, 0x00707070u},
};

TEST(BlurPasses, FourByFourValues) {
    for (const FourByFourCase& c : kFourByFour) {
        Grid g(4, 4, 0u, c.source);
        g.run(c.pass, c.factor);
        SCOPED_TRACE(::testing::Message() << "pass " << static_cast<int>(c.pass) << " source "
                                          << c.source << " factor " << c.factor);
        EXPECT_EQ(g.f(1, 1), c.row1);
        EXPECT_EQ(g.f(2, 1), c.row1);
        EXPECT_EQ(g.f(1, 2), c.row2);
        EXPECT_EQ(g.f(2, 2), c.row2);
        for (std::int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(g.f(i, 0), 0u);
            EXPECT_EQ(g.f(i, 3), 0u);
            EXPECT_EQ(g.f(0, i), 0u);
            EXPECT_EQ(g.f(3, i), 0u);
        }
    }
}

// One interior pixel (1, 1) of a 3 x 3 frame: diagonal neighbours at the corners.
struct PixelCase {
    Pass pass;
    float factor;
    std::uint32_t corners[4];  // (0,0), (2,0), (0,2), (2,2)
    std::uint32_t source;
    std::uint32_t result;
};

const PixelCase kPixels[] = {
    {Pass::feedback, 1.0f, {0, 0, 0, 0}, 254, 0x01FDFDFCu},
    {Pass::feedback, 1.0f, {0, 0, 0, 0}, 255, 0x00FFFFFFu},
    {Pass::feedback, 1.0f, {9, 9, 9, 9}, 255, 0x00FFFFFFu},  // neighbours do not matter
    {Pass::feedback, 1.0f, {0, 0, 0, 0}, 0xFFFFFFFFu, 0xFFFFFFFFu},
    // The sum wraps before the shift: two of 0x80000000 give p = 0, not 0x40000000.
    {Pass::feedback, 1.0f, {0x80000000u, 0, 0x80000000u, 0}, 0, 0u},
    {Pass::feedback, 1.0f, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0, 0xFFFFFFFFu},
    {Pass::feedback, 1.0f, {0x00808080u, 0x00808080u, 0x00808080u, 0x00808080u}, 100, 0x81C9C948u},
    {Pass::feedback, 1.0f, {4, 8, 12, 16}, 0, 0x000A0A0Au},
    // Factor 0.5: T = 127.5.
    {Pass::feedback, 0.5f, {0, 0, 0, 0}, 127, 0x00FEFEFEu},
    {Pass::feedback, 0.5f, {0, 0, 0, 0}, 128, 0x00808080u},
    // Overlay with factor 0.5: T = 56.
    {Pass::overlay, 0.5f, {0, 0, 0, 0}, 55, 110u},
    {Pass::overlay, 0.5f, {0, 0, 0, 0}, 56, 0x00383838u},
    {Pass::overlay, 1.0f, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 1, 0x3FFFFFFFu},
    {Pass::accumulate, 1.0f, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 1, 0x40000002u},
    // Below the threshold the result is not replicated, and the addition carries.
    {Pass::overlay, 1.0f, {0x00808080u, 0x00808080u, 0x00808080u, 0x00808080u}, 0x6Fu, 0x0080815Eu},
};

TEST(BlurPasses, SinglePixelValues) {
    for (const PixelCase& c : kPixels) {
        Grid g(3, 3, 0x5A5A5A5Au, c.source);
        g.f(0, 0) = c.corners[0];
        g.f(2, 0) = c.corners[1];
        g.f(0, 2) = c.corners[2];
        g.f(2, 2) = c.corners[3];
        g.run(c.pass, c.factor);
        EXPECT_EQ(g.f(1, 1), c.result)
            << "pass " << static_cast<int>(c.pass) << " source " << c.source;
        EXPECT_EQ(g.cursor, &g.f(1, 1));
    }
}

TEST(BlurPasses, SmallFramesAreNotChanged) {
    const std::int32_t sizes[][2] = {
        {2, 5}, {5, 2}, {1, 1}, {0, 7}, {7, 0}, {-3, 6}, {6, -2147483647 - 1}};
    for (const auto& size : sizes) {
        for (Pass pass : {Pass::feedback, Pass::overlay, Pass::accumulate}) {
            const std::int32_t w = size[0];
            const std::int32_t h = size[1];
            const std::int32_t cells = w > 0 && h > 0 ? w * h : 1;
            std::vector<std::uint32_t> frame(cells, 0x11u);
            const std::vector<std::uint32_t> source(cells, 5u);
            std::uint32_t* cursor = nullptr;
            switch (pass) {
                case Pass::feedback:
                    blur_feedback_pass(frame.data(), source.data(), w, h, 1.0f, cursor);
                    break;
                case Pass::overlay:
                    blur_overlay_pass(frame.data(), source.data(), w, h, 1.0f, cursor);
                    break;
                case Pass::accumulate:
                    blur_accumulate_pass(frame.data(), source.data(), w, h, cursor);
                    break;
            }
            EXPECT_EQ(frame, std::vector<std::uint32_t>(cells, 0x11u)) << w << " x " << h;
            EXPECT_EQ(cursor, nullptr);
        }
    }
}

TEST(BlurPasses, InPlaceOrderFeedsEachRowIntoTheNext) {
    // One bright corner pixel; the source is 0 everywhere. Each pixel on the diagonal sees the
    // new value of its upper-left neighbour (a double-buffered pass would leave (2,2) at 0).
    Grid g(5, 6, 0u, 0u);
    g.f(0, 0) = 0x400u;
    g.run(Pass::feedback, 1.0f);
    EXPECT_EQ(g.f(1, 1), 0x01010100u);  // replicate(0x400 >> 2)
    EXPECT_EQ(g.f(2, 2), 0x40404040u);  // replicate(0x01010100 >> 2)
    EXPECT_EQ(g.f(3, 3), 0x10101010u);  // replicate(0x40404040 >> 2)
    EXPECT_EQ(g.f(3, 1), 0u);
    EXPECT_EQ(g.f(1, 3),
              0x10101010u);  // its upper-right neighbour (2,2) already holds the new value
    EXPECT_EQ(g.f(2, 4), 0x08080808u);  // and so on down the fan: (1,3) and (3,3) are new
}

TEST(Fade, DividesEveryPixelBorderIncluded) {
    struct Case {
        std::uint32_t in;
        std::uint32_t out;
    };
    const Case cases[] = {{0x00FFFFFFu, 0x7Fu}, {0x00808080u, 0x40u},   {131585u, 0u},
                          {131586u, 1u},        {0xFFFFFFFFu, 0x7F80u}, {0u, 0u}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> frame(5 * 3, c.in);
        std::uint32_t* cursor = nullptr;
        fade_frame(frame.data(), 5, 3, cursor);
        EXPECT_EQ(frame, std::vector<std::uint32_t>(5 * 3, c.out)) << c.in;
        EXPECT_EQ(cursor, frame.data());  // the last pixel handled is the first one
    }
}

TEST(Fade, EmptyFrameIsLeftAlone) {
    std::uint32_t guard[2] = {0x00FFFFFFu, 0x00FFFFFFu};
    std::uint32_t* cursor = nullptr;
    fade_frame(guard, 2, 0, cursor);
    fade_frame(guard, 0, 1, cursor);
    fade_frame(guard, -2, 1, cursor);
    EXPECT_EQ(guard[0], 0x00FFFFFFu);
    EXPECT_EQ(guard[1], 0x00FFFFFFu);
    EXPECT_EQ(cursor, nullptr);
}

}  // namespace
}  // namespace tessora
