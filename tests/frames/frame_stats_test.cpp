// Tests of the frame measurements of tessora-frame-stats (tools/frames/frame_stats.h): luminance,
// transitions, the title's contrast.
#include <gtest/gtest.h>

#include <vector>

#include "tools/frames/frame_stats.h"

namespace tessora {
namespace {

// Checks measurements on pixel buffers: the luminance of a pixel and of a frame, the count of
// brightness steps, and the contrast of a red title with its surround. The step counter keeps
// state and takes one luminance per frame in order, while the title's pixels are located once and
// then measured in differently coloured frames.
TEST(FrameStats, PixelLuminanceIsLinearisedAndIgnoresTheTopByte) {
    struct Case {
        std::uint32_t pixel;
        double luminance;
    };
    const Case cases[] = {
        {0x000000, 0.0},    {0xFFFFFF, 1.0},     {0xFF0000, 0.2126}, {0x00FF00, 0.7152},
        {0x0000FF, 0.0722}, {0x808080, 0.21586}, {0xAB000000, 0.0},  {0x12FFFFFF, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pixel_luminance(c.pixel), c.luminance, 1e-4) << std::hex << c.pixel;
    }
    const std::vector<std::uint32_t> half = {0xFFFFFF, 0x000000};
    // The mean is taken over linear values; averaging the pixel values first would give a mid grey
    // of about 0.21.
    EXPECT_DOUBLE_EQ(mean_luminance(half.data(), half.size()), 0.5);
}

TEST(FrameStats, TransitionsCountStepsOfAtLeastATenthInTheWorstSecond) {
    struct Case {
        const char* name;
        std::vector<double> luminances;  // one frame each, 4 frames a second
        std::int64_t transitions;
        int worst;
    };
    // Steps are measured between neighbouring frames, so a slow climb to 0.45 counts nothing. In
    // the last case the steps fall four frames apart, so no second holds two.
    const Case cases[] = {
        {"steady", {0.5, 0.5, 0.5, 0.5, 0.5}, 0, 0},
        {"small steps add up but never count", {0.0, 0.09, 0.18, 0.27, 0.36, 0.45}, 0, 0},
        {"a step of a tenth counts", {0.0, 0.1}, 1, 1},
        {"a strobe", {0, 1, 0, 1, 0, 1, 0, 1, 0}, 8, 4},
        {"one flash a second", {0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 3, 1},
    };
    for (const Case& c : cases) {
        TransitionCounter counter(4);
        for (double y : c.luminances) counter.add(y);
        EXPECT_EQ(counter.transitions(), c.transitions) << c.name;
        EXPECT_EQ(counter.worst_second(), c.worst) << c.name;
        EXPECT_EQ(counter.frames(), static_cast<std::int64_t>(c.luminances.size())) << c.name;
    }
}

// A 3 x 1 red stroke in a 9 x 5 frame: its surround is every other pixel within 4 of it.
TEST(FrameStats, TheTitleReadsOnLightAndDarkButNotOnRed) {
    const int width = 9, height = 5;
    std::vector<std::uint32_t> drawn(static_cast<std::size_t>(width * height), 0u);
    for (int x = 3; x < 6; ++x) drawn[static_cast<std::size_t>(2 * width + x)] = 0xFF0000;
    const TitleArea area = find_title_area(drawn, width, height);
    EXPECT_EQ(area.ink.size(), 3u);
    // The stroke's reach of 4 spans columns -1 to 9 and rows -2 to 6, which covers the whole
    // frame: 45 - 3 = 42 pixels.
    EXPECT_EQ(area.surround.size(), static_cast<std::size_t>(width * height - 3));

    struct Case {
        const char* name;
        std::uint32_t around;
        bool reads;
    };
    // Mid grey fails despite its different hue, because its luminance of 0.21586 almost equals
    // red's 0.2126.
    const Case cases[] = {
        {"white", 0xFFFFFF, true}, {"light yellow", 0xFFFF80, true}, {"black", 0x000000, true},
        {"red", 0xFF0000, false},  {"dull red", 0xC00000, false},    {"mid grey", 0x808080, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> frame(drawn.size(), c.around);
        for (std::size_t i : area.ink) frame[i] = 0xFF0000;
        EXPECT_EQ(title_contrast(frame.data(), area) >= kReadableContrast, c.reads) << c.name;
    }
}

}  // namespace
}  // namespace tessora
