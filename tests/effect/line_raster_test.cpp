// Tests of the stop-on-match line rasteriser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effect/line_raster.h"
#include "effect/line_swarm.h"
#include "effect/number_rules.h"

namespace tessora {
namespace {

using Pixel = std::pair<std::int32_t, std::int32_t>;  // (x, y)

// Width and height differ, so swapped axes or a wrong stride put pixels in the wrong place.
constexpr std::int32_t kW = 16;
constexpr std::int32_t kH = 8;
// No line colour equals this: source_value runs from 1 to 156 here, which replicate turns into
// 0x00010101 to 0x009C9C9C. In the table below a line can thus be cut short only by a preset
// pixel.
constexpr std::uint32_t kBackground = 0xDEADBEEFu;

// Source value at (x, y): distinct everywhere, so the colour tells where it was taken.
std::uint32_t source_value(std::int32_t x, std::int32_t y) {
    // The factor 20 exceeds the width of 16, so no two pixels share a value. Staying below 256
    // keeps the replicated bytes from overlapping.
    return static_cast<std::uint32_t>(x + 20 * y + 1);
}

// The line runs from (x1, y1) to (x2, y2) and takes its colour from the first point, so swapping
// the ends makes a different case.
struct RasterCase {
    const char* name;
    std::int32_t x1, y1, x2, y2;
    std::vector<Pixel> preset;   // pixels that already hold the line colour
    // Holds the pixels whose value changes, so a preset pixel does not belong here even when the
    // line reaches it.
    std::vector<Pixel> written;  // pixels the line writes, in any order
};

// An exact half step moves towards the end point. From (0, 0) to (2, 1) the middle column has y =
// 0.5 and takes row 1; in the reverse direction it takes row 0. An end point outside the frame
// drops the whole line instead of clipping it.
const RasterCase kCases[] = {
    {"x-major down-right", 0, 0, 2, 1, {}, {{0, 0}, {1, 1}, {2, 1}}},
    {"same pair reversed", 2, 1, 0, 0, {}, {{2, 1}, {1, 0}, {0, 0}}},
    {"y-major", 0, 0, 1, 2, {}, {{0, 0}, {1, 1}, {1, 2}}},
    {"shallow", 0, 0, 4, 1, {}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
    {"diagonal", 0, 0, 3, 3, {}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"diagonal up-left", 3, 3, 0, 0, {}, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
    {"vertical up", 5, 6, 5, 2, {}, {{5, 6}, {5, 5}, {5, 4}, {5, 3}, {5, 2}}},
    {"horizontal left", 9, 4, 6, 4, {}, {{9, 4}, {8, 4}, {7, 4}, {6, 4}}},
    {"steep left", 4, 0, 2, 5, {}, {{4, 0}, {4, 1}, {3, 2}, {3, 3}, {2, 4}, {2, 5}}},
    {"stops at a pixel of its colour",
     0,
     0,
     10,
     0,
     {{5, 0}},
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    {"stops right after the start", 0, 0, 3, 3, {{1, 1}}, {{0, 0}}},
    {"start already in its colour", 0, 0, 10, 0, {{0, 0}}, {}},
    {"single pixel", 7, 3, 7, 3, {}, {{7, 3}}},
    {"single pixel already coloured", 7, 3, 7, 3, {{7, 3}}, {}},
    {"x1 outside", -1, 0, 3, 0, {}, {}},
    {"y1 outside", 0, -1, 3, 0, {}, {}},
    {"x2 at the width", 0, 0, kW, 0, {}, {}},
    {"y2 at the height", 0, 0, 0, kH, {}, {}},
    {"far outside", -2147483647 - 1, 0, 2147483647, 0, {}, {}},
    {"corner to corner",
     kW - 1,
     kH - 1,
     0,
     0,
     {},
     {{15, 7},
      {14, 7},
      {13, 6},
      {12, 6},
      {11, 5},
      {10, 5},
      {9, 4},
      {8, 4},
      {7, 3},
      {6, 3},
      {5, 2},
      {4, 2},
      {3, 1},
      {2, 1},
      {1, 0},
      {0, 0}}},
};

class RasterTable : public ::testing::TestWithParam<RasterCase> {};

TEST_P(RasterTable, WritesExactlyTheExpectedPixelsInTheStartColour) {
    const RasterCase& c = GetParam();
    std::vector<std::uint32_t> frame(kW * kH, kBackground);
    std::vector<std::uint32_t> source(kW * kH);
    for (std::int32_t y = 0; y < kH; ++y) {
        for (std::int32_t x = 0; x < kW; ++x) {
            source[y * kW + x] = source_value(x, y);
        }
    }
    const bool start_inside = c.x1 >= 0 && c.x1 < kW && c.y1 >= 0 && c.y1 < kH;
    // An outside start has no source pixel to read. The 0 is a placeholder, since those cases
    // expect no change at all.
    const std::uint32_t colour = start_inside ? replicate(source_value(c.x1, c.y1)) : 0u;
    for (const Pixel& p : c.preset) {
        frame[p.second * kW + p.first] = colour;
    }
    // Taken after the presets are painted, so they do not count as pixels written by the line.
    const std::vector<std::uint32_t> before = frame;

    rasterise_line(c.x1, c.y1, c.x2, c.y2, kW, kH, frame.data(), source.data());

    std::set<Pixel> changed;
    for (std::int32_t y = 0; y < kH; ++y) {
        for (std::int32_t x = 0; x < kW; ++x) {
            const std::uint32_t now = frame[y * kW + x];
            if (now != before[y * kW + x]) {
                EXPECT_EQ(now, colour) << "(" << x << ", " << y << ")";
                changed.insert({x, y});
            }
        }
    }
    // Comparing sets catches missing as well as extra pixels and leaves the drawing order open.
    EXPECT_EQ(changed, std::set<Pixel>(c.written.begin(), c.written.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RasterCase>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so
                             // "x-major down-right" becomes "x_major_down_right". Names in the
                             // table must stay distinct after this replacement.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char ch) {
                                     // The cast matters because isalnum is undefined for negative
                                     // char values other than EOF.
                                     return !std::isalnum(static_cast<unsigned char>(ch));
                                 },
                                 '_');
                             return name;
                         });

TEST(Raster, ColourIsTheReplicatedWholeSourceWord) {
    struct Case {
        std::uint32_t source;
        std::uint32_t colour;
    };
    // The shifted copies are combined with OR. For 0x34560000 the copy shifted by 8 is 0x56000000
    // and the one shifted by 16 is 0; 0x34 | 0x56 gives 0x76, where a sum would give 0x8A.
    const Case cases[] = {{0u, 0u},
                          {200u, 0x00C8C8C8u},
                          {300u, 0x012D2D2Cu},
                          {0x01000000u, 0x01000000u},
                          {0x34560000u, 0x76560000u}};
    for (const Case& c : cases) {
        // The fill of 1 differs from every colour in the cases, so the line does not stop at its
        // start, and a written colour of 0 still shows.
        std::uint32_t frame[4] = {1u, 1u, 1u, 1u};
        const std::uint32_t source[4] = {c.source, 9u, 9u, 9u};
        rasterise_line(0, 0, 1, 1, 2, 2, frame, source);
        EXPECT_EQ(frame[0], c.colour) << c.source;
        EXPECT_EQ(frame[3], c.colour) << c.source;
    }
}

TEST(Raster, WholeWordsAreComparedTopByteIncluded) {
    // 0x01C8C8C8 is not the colour 0x00C8C8C8 of a source 200: the line runs over it.
    std::uint32_t frame[3] = {0u, 0x01C8C8C8u, 0u};
    const std::uint32_t source[3] = {200u, 0u, 0u};
    rasterise_line(0, 0, 2, 0, 3, 1, frame, source);
    // If the top byte were ignored, the line would stop here, leaving this word as it was and the
    // next one 0.
    EXPECT_EQ(frame[1], 0x00C8C8C8u);
    EXPECT_EQ(frame[2], 0x00C8C8C8u);
}

TEST(Raster, FullSizeFrameBoundsAndTheSwarmsColourArgument) {
    static LineSwarm swarm;  // 48 KiB: kept off the stack
    // draw_line takes no frame size, so the fields must be set first; init is not needed for this.
    swarm.width = 640;
    swarm.height = 480;
    std::vector<std::uint32_t> source(640 * 480, 77u);
    std::vector<std::uint32_t> frame(640 * 480, 0u);
    // Each of these three lines has one coordinate just past an edge: x2 = 640, y2 = 480, x1 = -1.
    swarm.draw_line(0, 0, 640, 0, 0xFFFFFF, frame.data(), source.data());
    swarm.draw_line(0, 479, 639, 480, 0xFFFFFF, frame.data(), source.data());
    swarm.draw_line(-1, 5, 20, 5, 0xFFFFFF, frame.data(), source.data());
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0u), 640 * 480);

    swarm.draw_line(639, 479, 0, 0, 0xFFFFFF, frame.data(), source.data());
    // The x distance of 639 is the longer one, so the line has one pixel per column, 640 in all.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), replicate(77u)), 640);
    EXPECT_EQ(frame[0], replicate(77u));
    EXPECT_EQ(frame[479 * 640 + 639], replicate(77u));

    // Any colour argument gives the same pixels.
    for (std::int32_t colour : {0, -1, 0x123456, 0xFFFFFF}) {
        // A fresh frame is needed for each colour: on a frame already holding the line, drawing
        // would stop at the first pixel.
        std::vector<std::uint32_t> again(640 * 480, 0u);
        swarm.draw_line(639, 479, 0, 0, colour, again.data(), source.data());
        EXPECT_EQ(again, frame) << colour;
    }
}

}  // namespace
}  // namespace tessora
