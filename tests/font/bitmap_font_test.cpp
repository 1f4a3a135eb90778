// Tests of BitmapFont: the glyph table from the marker row, glyph numbers, and clipped drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/embedded_images.h"
#include "assets/pcx.h"
#include "assets/stream.h"
#include "font/bitmap_font.h"

namespace tessora {
namespace {

// Checks how the font finds glyphs in a strip, maps characters to glyph numbers and paints them
// into a frame. The order of calls matters: set_dimensions supplies the frame and strip sizes,
// init scans the strip's top row and pairs its zeros into start and end columns, and draw_char
// then reads that table together with the strip, which is passed in again. Strip cells of 0 are
// ink and come out red, while other cells leave the frame as it was. Synthetic strips pin down the
// edge cases, and the embedded strip checks the real glyphs.
constexpr std::int32_t stride = 600;
constexpr std::int32_t rows = 19;
constexpr std::uint32_t red = 0xFF0000u;
constexpr std::uint32_t backdrop = 0x12345678u;

std::vector<std::int32_t> embedded_strip() {
    std::unique_ptr<Stream> stream(open_memory_stream(embedded_font_strip, kEmbeddedFontStripSize));
    // The fill of -1 is neither ink (0) nor the blank value 255, so a cell the decoder left
    // unwritten would not pass for ink.
    std::vector<std::int32_t> strip(static_cast<size_t>(stride * rows), -1);
    decode_pcx(stream.get(), stride, rows, strip.data());
    return strip;
}

// A blank strip (all background) whose marker row has zeros at the given columns.
std::vector<std::int32_t> strip_with_markers(const std::vector<std::int32_t>& markers) {
    std::vector<std::int32_t> strip(static_cast<size_t>(stride * rows), 255);
    for (std::int32_t column : markers) {
        // The marker row is row 0, so a column number is also the cell's index and must lie in
        // 0..599.
        strip[static_cast<size_t>(column)] = 0;
    }
    return strip;
}

TEST(BitmapFontInit, EmbeddedStripGivesTheGlyphTable) {
    struct Expected {
        std::int32_t start, end;
    };
    // Each range is half-open: the end marker's column is not part of the glyph. 'a' covers
    // columns 2 to 19 and is 20 - 2 = 18 wide; columns 20 and 21 belong to no glyph.
    const Expected table[31] = {
        {2, 20},    {22, 38},   {43, 58},   {60, 78},   {79, 95},   {98, 111},  {117, 135},
        {139, 154}, {155, 164}, {171, 180}, {184, 202}, {204, 213}, {222, 241}, {242, 260},
        {262, 279}, {281, 297}, {302, 318}, {319, 333}, {336, 349}, {356, 368}, {376, 389},
        {397, 410}, {414, 434}, {435, 449}, {451, 464}, {472, 487}, {489, 501}, {534, 545},
        {552, 559}, {569, 576}, {584, 597},
    };
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz -,.?";
    const auto strip = embedded_strip();
    BitmapFont font;
    font.set_dimensions(640, 480, 600, 19);
    // The return value counts markers, not glyphs: two for each of the 31 glyphs.
    EXPECT_EQ(font.init(strip.data()), 62);
    ASSERT_EQ(font.glyph_count, 31);
    for (int g = 0; g < 31; ++g) {
        EXPECT_EQ(font.glyphs[g].start, table[g].start) << "glyph " << g;
        EXPECT_EQ(font.glyphs[g].end, table[g].end) << "glyph " << g;
        EXPECT_EQ(font.glyphs[g].character, alphabet[static_cast<size_t>(g)]) << "glyph " << g;
    }
}

TEST(BitmapFontInit, CountsEveryMarkerButBuildsAtMost31Glyphs) {
    struct Case {
        int markers;
        std::int32_t expected_glyphs;
    };
    // A last marker without a partner adds no glyph, so 5 markers give 2 glyphs. At 62 the table
    // is full, and further markers raise only the returned count.
    for (const Case c :
         {Case{0, 0}, Case{1, 0}, Case{5, 2}, Case{62, 31}, Case{63, 31}, Case{70, 31}}) {
        std::vector<std::int32_t> columns;
        for (int i = 0; i < c.markers; ++i) {
            // Even 70 markers fit, the last at 3 + 8 * 69 = 555. Glyph g takes markers 2g and 2g +
            // 1, hence the columns 3 + 16g and 11 + 16g expected below.
            columns.push_back(3 + 8 * i);
        }
        const auto strip = strip_with_markers(columns);
        BitmapFont font;
        font.set_dimensions(640, 480, 600, 19);
        EXPECT_EQ(font.init(strip.data()), c.markers);
        EXPECT_EQ(font.glyph_count, c.expected_glyphs) << c.markers << " markers";
        for (std::int32_t g = 0; g < font.glyph_count; ++g) {
            EXPECT_EQ(font.glyphs[g].start, 3 + 16 * g);
            EXPECT_EQ(font.glyphs[g].end, 11 + 16 * g);
        }
    }
}

TEST(BitmapFontInit, ScansOnlyStripWidthColumns) {
    const auto strip = strip_with_markers({10, 20, 30, 40});
    BitmapFont font;
    // With a width of 35 the marker at column 40 is out of reach. That leaves three, and the one
    // at 30 has no partner.
    font.set_dimensions(640, 480, 35, 19);
    EXPECT_EQ(font.init(strip.data()), 3);
    EXPECT_EQ(font.glyph_count, 1);
}

TEST(BitmapFontGlyphIndex, MapsTheAlphabetAndSendsEverythingElseToTheSpace) {
    struct Case {
        char character;
        std::int32_t glyph;
    };
    // Upper case is not folded to lower case. Bytes from 0x80 up are negative where char is
    // signed, and they must reach the space under either signedness.
    const Case cases[] = {
        {'a', 0},
        {'m', 12},
        {'z', 25},
        {' ', 26},
        {'-', 27},
        {',', 28},
        {'.', 29},
        {'?', 30},
        {'A', 26},
        {'Z', 26},
        {'0', 26},
        {'9', 26},
        {'!', 26},
        {'\n', 26},
        {'\0', 26},
        {static_cast<char>(0x80), 26},
        {static_cast<char>(0xE9), 26},
        {static_cast<char>(0xFF), 26},
    };
    for (const Case c : cases) {
        EXPECT_EQ(BitmapFont::glyph_index(c.character), c.glyph)
            << "character " << int(c.character);
    }
}

// A font over a small frame with a solid 4-column glyph 'a' (ink in rows 1..18; in the marker row
// only its left marker is ink) and a glyph 'b' that is a single ink column, so clipping shows pixel
// by pixel.
class SolidGlyph : public testing::Test {
  protected:
    static constexpr std::int32_t kFrameW = 24;
    static constexpr std::int32_t kFrameH = 30;
    static constexpr std::int32_t kGlyphW = 4;

    void SetUp() override {
        strip = strip_with_markers({10, 10 + kGlyphW, 20, 21});
        // Row 0 is left out because init would count any extra zeros there as markers.
        for (std::int32_t r = 1; r < rows; ++r) {
            for (std::int32_t i = 0; i < kGlyphW; ++i) {
                strip[static_cast<size_t>(r * stride + 10 + i)] = 0;
            }
            strip[static_cast<size_t>(r * stride + 20)] = 0;
        }
        font.set_dimensions(kFrameW, kFrameH, stride, rows);
        // A fatal failure in SetUp keeps the test body from running with a wrong glyph table.
        ASSERT_EQ(font.init(strip.data()), 4);
        // The frame plus guard rows above and below, so writes outside it are seen.
        storage.assign(static_cast<size_t>(kFrameW * (kFrameH + 2)), backdrop);
    }

    std::uint32_t* frame() { return storage.data() + kFrameW; }
    // Accepts y from -1 to kFrameH, the two ends being the guard rows; at(0, -1) is storage[0].
    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return storage[static_cast<size_t>((y + 1) * kFrameW + x)];
    }

    // Expected frame after drawing glyph 'a' at (x, y): red exactly where the strict bounds allow.
    void expect_solid_at(std::int32_t x, std::int32_t y) const {
        for (std::int32_t fy = -1; fy <= kFrameH; ++fy) {
            for (std::int32_t fx = 0; fx < kFrameW; ++fx) {
                // 64-bit: the cases include coordinates near the int32 limits.
                const std::int64_t gx = x, gy = y;
                const std::int64_t columns =
                    fy == gy ? 1 : kGlyphW;  // in the marker row only the left marker
                const bool inside_glyph =
                    fx >= gx && fx < gx + columns && fy >= gy && fy < gy + rows;
                // The lower bounds are strict, so column 0 and row 0 stay untouched although they
                // belong to the frame. A glyph at x = -2 covers columns -2 to 1, of which only
                // column 1 is painted.
                const bool drawable = fx > 0 && fy > 0 && fy < kFrameH;
                EXPECT_EQ(at(fx, fy), inside_glyph && drawable ? red : backdrop)
                    << "glyph at " << x << "," << y << ", pixel " << fx << "," << fy;
            }
        }
    }

    std::vector<std::int32_t> strip;
    std::vector<std::uint32_t> storage;
    BitmapFont font;
};

TEST_F(SolidGlyph, ClipsStrictlyOnEverySide) {
    struct Case {
        std::int32_t x, y;
        const char* what;
    };
    // In the cases near the int32 limits, adding a column or row offset in 32 bits can overflow,
    // which is undefined for signed values: INT32_MAX - 2 + 3 is already too large.
    const Case cases[] = {
        {5, 5, "inside"},
        {0, 5, "x = 0: the first column is not drawn"},
        {-2, 5, "left of the frame"},
        {5, 0, "y = 0: row 0 is not drawn"},
        {5, -5, "y = -5: strip rows 6..18 only"},
        {kFrameW - kGlyphW, 5, "last column lands on frame_width - 1"},
        {kFrameW - 2, 5, "columns beyond frame_width are not drawn (no wrap to the next row)"},
        {5, kFrameH - rows, "last row lands on frame_height - 1"},
        {5, kFrameH - 3, "rows beyond frame_height are not drawn"},
        {-100, -100, "far outside"},
        {INT32_MAX - 2, INT32_MAX - 2, "coordinates near the int32 limit"},
        {INT32_MIN, INT32_MIN, "coordinates at the int32 minimum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one buffer, so the red of the previous one must be cleared first.
        std::fill(storage.begin(), storage.end(), backdrop);
        font.draw_char(c.x, c.y, 'a', strip.data(), frame());
        expect_solid_at(c.x, c.y);
    }
}

TEST_F(SolidGlyph, DrawsNineteenRowsWhateverStripHeightSays) {
    // Changing the dimensions after init keeps the glyph table, so 'a' can be drawn without
    // another scan.
    font.set_dimensions(kFrameW, kFrameH, stride, 5);
    font.draw_char(3, 2, 'a', strip.data(), frame());
    expect_solid_at(3, 2);
}

TEST_F(SolidGlyph, GlyphsBeyondTheGlyphCountDrawNothing) {
    font.draw_char(3, 3, 'c', strip.data(), frame());  // glyph 2: only two glyphs were built
    font.draw_char(3, 3, ' ', strip.data(), frame());  // glyph 26
    for (std::uint32_t v : storage) {
        ASSERT_EQ(v, backdrop);
    }
    // Shows that the font does draw, so the untouched frame above is not the result of a broken
    // set-up.
    font.draw_char(3, 3, 'b', strip.data(), frame());
    for (std::int32_t y = 3; y < 3 + rows; ++y) {
        EXPECT_EQ(at(3, y), red);
        EXPECT_EQ(at(4, y), backdrop);
    }
}

class EmbeddedFont : public testing::Test {
  protected:
    void SetUp() override {
        strip = embedded_strip();
        font.set_dimensions(640, 480, 600, 19);
        font.init(strip.data());
        frame.assign(640 * 480, backdrop);
    }
    std::vector<std::int32_t> strip;
    std::vector<std::uint32_t> frame;
    BitmapFont font;
};

TEST_F(EmbeddedFont, EveryLetterIsACopyOfItsStripColumns) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz -,.?";
    // Starts at 1 because column 0 is never painted and the first glyph would lose its left edge.
    std::int32_t x = 1;
    for (char c : alphabet) {
        const Glyph g = font.glyphs[BitmapFont::glyph_index(c)];
        const std::int32_t y = 100 + (x / 600) * 30;
        const std::int32_t left = x % 600;
        font.draw_char(left, y, c, strip.data(), frame.data());
        for (std::int32_t r = 0; r < rows; ++r) {
            for (std::int32_t i = 0; i < g.end - g.start; ++i) {
                // Strip row 0 is copied like the others, so a glyph's start marker is painted too.
                const bool ink = strip[static_cast<size_t>(r * stride + g.start + i)] == 0;
                EXPECT_EQ(frame[static_cast<size_t>((y + r) * 640 + left + i)],
                          ink ? red : backdrop)
                    << "'" << c << "' row " << r << " column " << i;
            }
        }
        // Leaves two columns between glyphs: 'a' is 18 wide, so 'b' starts at 1 + 18 + 2 = 21. The
        // last glyph starts at 485, so all of them share the line at y = 100.
        x += g.end - g.start + 2;
    }
}

TEST_F(EmbeddedFont, SpaceAndUnknownCharactersPaintOnlyTheCorner) {
    for (char c : {' ', 'A', '7', '#', static_cast<char>(0xC4)}) {
        std::fill(frame.begin(), frame.end(), backdrop);
        font.draw_char(300, 200, c, strip.data(), frame.data());
        for (size_t i = 0; i < frame.size(); ++i) {
            // The space is blank except for its start marker in strip row 0, which lands on the
            // glyph's top left corner. Its end marker lies outside the half-open range.
            EXPECT_EQ(frame[i], i == 200 * 640 + 300 ? red : backdrop)
                << "character " << int(c) << " pixel " << i;
        }
    }
}

TEST_F(EmbeddedFont, DrawingTwiceEqualsDrawingOnce) {
    font.draw_char(50, 60, 'g', strip.data(), frame.data());
    const auto once = frame;
    font.draw_char(50, 60, 'g', strip.data(), frame.data());
    EXPECT_EQ(frame, once);
    // Without this check, a draw that did nothing would also pass the comparison above.
    EXPECT_NE(once, std::vector<std::uint32_t>(640 * 480, backdrop));
}

}  // namespace
}  // namespace tessora
