// Tests of tessora-render's contact sheet (render/contact_sheet.h): which passes it shows, where,
// and how shrunk.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "driver/frame_pass.h"
#include "render/contact_sheet.h"

namespace tessora {
namespace {

TEST(ContactSheet, TilesSpreadFromTheFirstPassToTheLast) {
    struct Case {
        std::int64_t passes;
        int tile;
        std::int64_t pass;
    };
    const Case cases[] = {{7081, 0, 0}, {7081, 19, 7080}, {7081, 1, 372},
                          {39, 10, 20}, {1, 19, 0},       {5, 19, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(ContactSheetOutput::pass_of_tile(c.tile, c.passes), c.pass)
            << c.passes << " passes, tile " << c.tile;
    }
}

// A place on the sheet and the colour it must have there.
struct Probe {
    std::string what;
    int x, y;
    std::array<int, 3> rgb;
};

// A sheet made of `passes` frames, each pixel given by `pixel`, and what it must show.
struct SheetCase {
    const char* name;
    std::int64_t passes;
    std::function<std::uint32_t(std::int64_t pass, int x, int y)> pixel;
    std::vector<Probe> probes;
};

// One colour per pass that names it, with a top byte that must not show.
std::uint32_t colour_of_pass(std::int64_t pass) {
    const auto v = static_cast<std::uint32_t>(pass * 6);
    return 0xAB000000u | v << 16 | (255 - v) << 8 | 7u;
}

// 39 passes: tile i shows pass 2i, shrunk; the ground and the gaps between tiles are black.
std::vector<Probe> tiles_of_39_passes() {
    std::vector<Probe> probes;
    for (int tile = 0; tile < kSheetColumns * kSheetRows; ++tile) {
        const int v = 2 * tile * 6;
        probes.push_back({"tile " + std::to_string(tile),
                          kSheetGap + (tile % kSheetColumns) * (160 + kSheetGap) + 80,
                          kSheetGap + (tile / kSheetColumns) * (120 + kSheetGap) + 60,
                          {v, 255 - v, 7}});
    }
    probes.push_back({"the ground", 0, 0, {0, 0, 0}});
    probes.push_back({"the gap between two tiles", kSheetGap + 160, 50, {0, 0, 0}});
    return probes;
}

TEST(ContactSheet, EachTileIsItsPassAveragedDownOnABlackGround) {
    const SheetCase cases[] = {
        {"one colour per pass", 39,
         [](std::int64_t pass, int, int) { return colour_of_pass(pass); }, tiles_of_39_passes()},
        // Each sheet pixel is the average of a four-by-four block: 8 of 16 pixels at 255.
        {"a checkerboard",
         1,
         [](std::int64_t, int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; },
         {{"the first pixel of tile 0", kSheetGap, kSheetGap, {127, 127, 127}}}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchDir dir;
        std::string error;
        auto sheet = ContactSheetOutput::open(dir.file("sheet.png"), c.passes, error);
        ASSERT_TRUE(sheet) << error;
        std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
        for (std::int64_t pass = 0; pass < c.passes; ++pass) {
            for (int y = 0; y < kFrameHeight; ++y) {
                for (int x = 0; x < kFrameWidth; ++x) {
                    frame[static_cast<std::size_t>(y * kFrameWidth + x)] = c.pixel(pass, x, y);
                }
            }
            ASSERT_TRUE(sheet->write(pass, frame.data(), error));
        }
        const std::vector<std::uint8_t>& rgb = sheet->pixels();
        const auto width = static_cast<std::size_t>(ContactSheetOutput::sheet_width());
        for (const Probe& p : c.probes) {
            const std::size_t at =
                (static_cast<std::size_t>(p.y) * width + static_cast<std::size_t>(p.x)) * 3;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(rgb[at + static_cast<std::size_t>(k)], p.rgb[static_cast<std::size_t>(k)])
                    << p.what << ", channel " << k;
            }
        }
        ASSERT_TRUE(sheet->finish(error)) << error;
        EXPECT_FALSE(std::filesystem::exists(dir.file("sheet.png")));  // not before put_in_place
        ASSERT_TRUE(sheet->put_in_place(error)) << error;
        sheet->settle();
        EXPECT_TRUE(std::filesystem::exists(dir.file("sheet.png")));
    }
}

TEST(ContactSheet, RefusesAFileItCannotWrite) {
    std::string error;
    EXPECT_FALSE(ContactSheetOutput::open("/nonexistent-dir/sheet.png", 10, error));
    EXPECT_NE(error.find("/nonexistent-dir/sheet.png"), std::string::npos);
}

}  // namespace
}  // namespace tessora
