// Tests of the two embedded images: file layout, run-length structure, and what they decode to.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "assets/embedded_images.h"
#include "assets/pcx.h"
#include "assets/stream.h"

namespace tessora {
namespace {

// Checks the two embedded PCX images at three levels: raw header and palette bytes, the run-length
// coding, and the decoded pixels. The parameterised tests run once per Image, which pairs the
// embedded bytes with the dimensions and resolution they must declare. The later tests decode one
// particular image and check its content: the grey levels of the picture, and the glyph boundaries
// and ink of the font strip. The glyph table is shared by both font strip tests, so a changed
// strip needs a changed table.
struct Image {
    const char* name;
    const std::uint8_t* bytes;
    std::int32_t size;
    std::int32_t width, height;
    int dots_per_inch;
};

const Image picture{"picture",   embedded_picture, kEmbeddedPictureSize,
                    kFrameWidth, kFrameHeight,     183};
const Image font_strip{"font strip", embedded_font_strip, kEmbeddedFontStripSize,
                       kStripWidth,  kStripHeight,        72};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Image's namespace;
// failures then show the name instead of a dump of the struct.
void PrintTo(const Image& image, std::ostream* os) {
    *os << image.name;
}

int u16(const std::uint8_t* p) {
    // Little-endian: bytes 0x80 0x02 give 640.
    return p[0] | (p[1] << 8);
}

std::vector<std::uint32_t> decode(const Image& image) {
    std::unique_ptr<Stream> stream(open_memory_stream(image.bytes, image.size));
    // The fill value is far above 255, so a pixel the decoder fails to write stands out from real
    // grey levels.
    std::vector<std::uint32_t> out(static_cast<size_t>(image.width * image.height), 0xDEADBEEFu);
    decode_pcx(stream.get(), image.width, image.height, out.data());
    return out;
}

class EmbeddedImage : public testing::TestWithParam<Image> {};

TEST_P(EmbeddedImage, HeaderHasTheFieldsOfAnEightBitGreyPcx) {
    const Image& im = GetParam();
    const std::uint8_t* h = im.bytes;
    // The first four bytes are the PCX signature, the format version, the run-length flag and the
    // bits per pixel.
    EXPECT_EQ(h[0], 10);
    EXPECT_EQ(h[1], 5);
    EXPECT_EQ(h[2], 1);
    EXPECT_EQ(h[3], 8);
    EXPECT_EQ(u16(h + 4), 0);
    EXPECT_EQ(u16(h + 6), 0);
    // PCX stores the last column and row, not the dimensions, hence the -1.
    EXPECT_EQ(u16(h + 8), im.width - 1);
    EXPECT_EQ(u16(h + 10), im.height - 1);
    EXPECT_EQ(u16(h + 12), im.dots_per_inch);
    EXPECT_EQ(u16(h + 14), im.dots_per_inch);
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 3; ++c) {
            // The 48 bytes from offset 16 form a falling ramp: entry 0 is 15,15,15 and entry 15 is
            // 0,0,0.
            EXPECT_EQ(h[16 + 3 * i + c], 15 - i) << "16-colour entry " << i;
        }
    }
    EXPECT_EQ(h[64], 0);
    // One colour plane of 8 bits, so a line takes as many bytes as it has pixels, which the check
    // at offset 66 relies on.
    EXPECT_EQ(h[65], 1);
    EXPECT_EQ(u16(h + 66), im.width);
    EXPECT_EQ(u16(h + 68), 2);
    EXPECT_EQ(u16(h + 70), 0);
    EXPECT_EQ(u16(h + 72), 0);
    // These 54 bytes pad the header to its fixed 128.
    for (int i = 74; i < 128; ++i) {
        EXPECT_EQ(h[i], 0) << "filler byte " << i;
    }
}

TEST_P(EmbeddedImage, EndsWithTheMarkerAndAGreyRamp) {
    const Image& im = GetParam();
    // The palette is the last 768 bytes, 256 entries of 3, and its marker byte sits just before it
    // at size - 769.
    const std::uint8_t* palette = im.bytes + im.size - 768;
    EXPECT_EQ(palette[-1], 0x0C);
    for (int i = 0; i < 256; ++i) {
        // Entry i is the grey i,i,i, so a pixel's index equals its brightness; entry 200 starts at
        // palette[600].
        EXPECT_EQ(palette[3 * i], i);
        EXPECT_EQ(palette[3 * i + 1], i);
        EXPECT_EQ(palette[3 * i + 2], i);
    }
}

TEST_P(EmbeddedImage, RunsStayInsideLinesAndDataEndsAtTheMarker) {
    const Image& im = GetParam();
    const std::int32_t data_end = im.size - 769;
    // Pixel data starts right after the 128-byte header.
    std::int32_t at = 128;
    std::int32_t produced = 0;
    int longest = 0;
    while (produced < im.width * im.height && at < data_end) {
        const std::uint8_t byte = im.bytes[at];
        // The two top bits mark a run: 0xC5 followed by a value stands for 5 pixels and takes two
        // bytes. Any byte below 0xC0 is one pixel by itself.
        if (byte >= 0xC0) {
            const int count = byte - 0xC0;
            ASSERT_GT(count, 0) << "run of count 0 at byte " << at;
            // produced % width is the current column. In a line of 640, a run starting at column
            // 630 may have at most 10 pixels.
            ASSERT_LE(produced % im.width + count, im.width)
                << "run crosses a line end at byte " << at;
            longest = std::max(longest, count);
            produced += count;
            at += 2;
        } else {
            ++produced;
            ++at;
        }
    }
    // Both must hold together: the pixels are complete and no coded bytes remain before the
    // marker.
    EXPECT_EQ(produced, im.width * im.height);
    EXPECT_EQ(at, data_end);
    // 63 is the longest run six bits can hold (0xFF - 0xC0), so the data must contain at least one
    // run of full length.
    EXPECT_EQ(longest, 63);
}

TEST_P(EmbeddedImage, DecodingConsumesExactlyThePixelData) {
    const Image& im = GetParam();
    std::unique_ptr<Stream> stream(open_memory_stream(im.bytes, im.size));
    std::vector<std::uint32_t> out(static_cast<size_t>(im.width * im.height), 0xDEADBEEFu);
    decode_pcx(stream.get(), im.width, im.height, out.data());
    // The decoder must stop at the palette marker without consuming it; reading ahead would show
    // up here as a larger position.
    EXPECT_EQ(static_cast<MemoryStream*>(stream.get())->position, im.size - 769);
    for (std::uint32_t v : out) {
        // Also catches pixels never written, which would still hold 0xDEADBEEF.
        ASSERT_LE(v, 255u);
    }
}

INSTANTIATE_TEST_SUITE_P(Both, EmbeddedImage, testing::Values(picture, font_strip),
                         [](const testing::TestParamInfo<Image>& info) {
                             // Test names allow no spaces, so "font strip" cannot be used
                             // directly. The choice by width needs the two widths to differ.
                             return info.param.width == kFrameWidth ? "Picture" : "FontStrip";
                         });

TEST(EmbeddedPicture, HasTheToneOfLightLinesOnBlack) {
    const auto pixels = decode(picture);
    std::array<std::int64_t, 256> histogram{};
    for (std::uint32_t v : pixels) {
        // The level is used as an index unchecked, so this needs values of at most 255, which
        // DecodingConsumesExactlyThePixelData verifies.
        ++histogram[v];
    }
    const double n = static_cast<double>(pixels.size());
    std::int64_t bright = 0;
    for (int level = 112; level < 256; ++level) {
        bright += histogram[static_cast<size_t>(level)];
    }
    // Black must cover 67 to 73 percent of the pixels, and levels from 112 up 13 to 17 percent.
    EXPECT_NEAR(static_cast<double>(histogram[0]) / n, 0.70, 0.03);
    EXPECT_NEAR(static_cast<double>(bright) / n, 0.15, 0.02);
    for (int level = 0; level < 256; ++level) {
        EXPECT_GT(histogram[static_cast<size_t>(level)], 0) << "level " << level << " missing";
    }
    // With the loop above, which requires every level to occur, this leaves 1 to 100 pixels at
    // 255.
    EXPECT_LE(histogram[255], 100) << "only a few pixels may reach 255";
}

// Marker columns of the 31 glyphs, left edge and the column just behind the right edge.
constexpr std::array<std::array<std::int32_t, 2>, 31> kGlyphColumns = {{
    {2, 20},    {22, 38},   {43, 58},   {60, 78},   {79, 95},   {98, 111},  {117, 135}, {139, 154},
    {155, 164}, {171, 180}, {184, 202}, {204, 213}, {222, 241}, {242, 260}, {262, 279}, {281, 297},
    {302, 318}, {319, 333}, {336, 349}, {356, 368}, {376, 389}, {397, 410}, {414, 434}, {435, 449},
    {451, 464}, {472, 487}, {489, 501}, {534, 545}, {552, 559}, {569, 576}, {584, 597},
}};
// Index into kGlyphColumns: entry 26 is {489, 501}.
constexpr int kSpaceGlyph = 26;

TEST(EmbeddedFontStrip, MarkerRowHoldsExactlyTheGlyphBoundaries) {
    const auto strip = decode(font_strip);
    std::vector<std::int32_t> zeros;
    // Row 0 holds no glyph pixels: 0 marks a boundary column and 255 any other.
    for (std::int32_t x = 0; x < kStripWidth; ++x) {
        const std::uint32_t v = strip[static_cast<size_t>(x)];
        ASSERT_TRUE(v == 0 || v == 255) << "column " << x << " holds " << v;
        if (v == 0) {
            zeros.push_back(x);
        }
    }
    std::vector<std::int32_t> expected;
    // Flattened, the table gives 62 strictly rising columns, the same order as the scan, so a
    // plain comparison finds missing, extra and shifted markers.
    for (const auto& g : kGlyphColumns) {
        expected.push_back(g[0]);
        expected.push_back(g[1]);
    }
    EXPECT_EQ(zeros, expected);
}

TEST(EmbeddedFontStrip, InkLiesInsideTheGlyphsAndTheSpaceIsBlank) {
    const auto strip = decode(font_strip);
    std::array<int, 31> ink{};
    // Starts at row 1 because the zeros of row 0 are markers and would count as ink.
    for (std::int32_t y = 1; y < kStripHeight; ++y) {
        for (std::int32_t x = 0; x < kStripWidth; ++x) {
            const std::uint32_t v = strip[static_cast<size_t>(y * kStripWidth + x)];
            ASSERT_TRUE(v == 0 || v == 247 || v == 248 || v == 255)
                << x << "," << y << " holds " << v;
            if (v != 0) {
                continue;
            }
            int owner = -1;
            for (int g = 0; g < 31; ++g) {
                // The right edge is exclusive: glyph 0 owns columns 2 to 19. The ranges do not
                // overlap, so at most one glyph matches.
                if (x >= kGlyphColumns[g][0] && x < kGlyphColumns[g][1]) {
                    owner = g;
                }
            }
            ASSERT_GE(owner, 0) << "ink outside every glyph at " << x << "," << y;
            ++ink[static_cast<size_t>(owner)];
        }
    }
    for (int g = 0; g < 31; ++g) {
        if (g == kSpaceGlyph) {
            EXPECT_EQ(ink[static_cast<size_t>(g)], 0) << "the space has ink";
        } else {
            // A low limit that catches an empty or misplaced glyph without fixing its exact shape.
            EXPECT_GE(ink[static_cast<size_t>(g)], 4) << "glyph " << g << " is (nearly) empty";
        }
    }
}

}  // namespace
}  // namespace tessora
