// Tests of tessora-render's contact sheet (render/contact_sheet.h): which passes it shows, where, and how shrunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "audio_fixtures.h"
#include "driver/frame_pass.h"
#include "render/contact_sheet.h"

namespace tessora {
namespace {

TEST(ContactSheet, TilesSpreadFromTheFirstPassToTheLast) {
    struct Case {
        int64_t passes;
        int tile;
        int64_t pass;
    };
    const Case cases[] = {{7081, 0, 0}, {7081, 19, 7080}, {7081, 1, 372},
                          {39, 10, 20}, {1, 19, 0},       {5, 19, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(ContactSheetOutput::pass_of_tile(c.tile, c.passes), c.pass)
            << c.passes << " passes, tile " << c.tile;
    }
}

// 39 passes: tile i shows pass 2i. Every frame is one colour that names its pass; the top byte
// is set and must not show.
TEST(ContactSheet, EachTileIsItsPassShrunkOnABlackGround) {
    testing::ScratchDir dir;
    std::string error;
    auto sheet = ContactSheetOutput::open(dir.file("sheet.png"), 39, error);
    ASSERT_TRUE(sheet) << error;
    std::vector<uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    for (int64_t pass = 0; pass < 39; ++pass) {
        const auto v = static_cast<uint32_t>(pass * 6);
        std::fill(frame.begin(), frame.end(), 0xAB000000u | v << 16 | (255 - v) << 8 | 7u);
        ASSERT_TRUE(sheet->write(pass, frame.data(), error));
    }
    const std::vector<uint8_t>& rgb = sheet->pixels();
    const int width = ContactSheetOutput::sheet_width();
    auto at = [&](int x, int y, int c) {
        return rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                       3 +
                   static_cast<std::size_t>(c)];
    };
    for (int tile = 0; tile < kSheetColumns * kSheetRows; ++tile) {
        const int x = kSheetGap + (tile % kSheetColumns) * (160 + kSheetGap) + 80;
        const int y = kSheetGap + (tile / kSheetColumns) * (120 + kSheetGap) + 60;
        const int v = 2 * tile * 6;
        EXPECT_EQ(at(x, y, 0), v) << "tile " << tile;
        EXPECT_EQ(at(x, y, 1), 255 - v) << "tile " << tile;
        EXPECT_EQ(at(x, y, 2), 7) << "tile " << tile;
    }
    EXPECT_EQ(at(0, 0, 0) + at(0, 0, 1) + at(0, 0, 2), 0);  // the ground
    EXPECT_EQ(at(kSheetGap + 160, 50, 1), 0);               // the gap between two tiles
    ASSERT_TRUE(sheet->finish(error)) << error;
    EXPECT_TRUE(std::filesystem::exists(dir.file("sheet.png")));
}

TEST(ContactSheet, AveragesEachFourByFourBlock) {
    testing::ScratchDir dir;
    std::string error;
    auto sheet = ContactSheetOutput::open(dir.file("sheet.png"), 1, error);
    ASSERT_TRUE(sheet) << error;
    std::vector<uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            frame[static_cast<std::size_t>(y * kFrameWidth + x)] = (x + y) % 2 ? 0xFFFFFF : 0;
        }
    }
    ASSERT_TRUE(sheet->write(0, frame.data(), error));
    const std::size_t first = (static_cast<std::size_t>(kSheetGap) *
                                   static_cast<std::size_t>(ContactSheetOutput::sheet_width()) +
                               kSheetGap) *
                              3;
    EXPECT_EQ(sheet->pixels()[first], 127);  // 8 of 16 pixels at 255
}

TEST(ContactSheet, RefusesAFileItCannotWrite) {
    std::string error;
    EXPECT_FALSE(ContactSheetOutput::open("/nonexistent-dir/sheet.png", 10, error));
    EXPECT_NE(error.find("/nonexistent-dir/sheet.png"), std::string::npos);
}

}  // namespace
}  // namespace tessora
