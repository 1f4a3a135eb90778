// Tests of the row converters and of select_converter: single-pixel table, row bounds, alignment,
// choice by bit count.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "display/pixel_converters.h"

namespace tessora {
namespace {

// One frame pixel and its expected surface pixel in each format (24 bits as the bytes in memory
// order).
struct PixelCase {
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Only the 32-bit format
    // carries the top byte through.
    std::uint32_t frame;
    std::uint32_t out32;
    std::array<std::uint8_t, 3> out24;
    std::uint16_t out565;
    std::uint16_t out555;
};

// The pure-colour rows catch swapped channels. The 0x00080408 row holds the smallest values that
// survive 5-6-5: red 8 / 8 = 1, green 4 / 4 = 1, blue 1, giving 0x0821; in 5-5-5 green 4 / 8 drops
// to 0, giving 0x0401. One step lower, 0x00070307 gives 0 in both, so channels are truncated, not
// rounded. The last row has a non-zero top byte and three different channels.
constexpr PixelCase kPixelCases[] = {
    {0x00FFFFFF, 0x00FFFFFF, {0xFF, 0xFF, 0xFF}, 0xFFFF, 0x7FFF},
    {0x00FF0000, 0x00FF0000, {0x00, 0x00, 0xFF}, 0xF800, 0x7C00},
    {0x0000FF00, 0x0000FF00, {0x00, 0xFF, 0x00}, 0x07E0, 0x03E0},
    {0x000000FF, 0x000000FF, {0xFF, 0x00, 0x00}, 0x001F, 0x001F},
    {0x00808080, 0x00808080, {0x80, 0x80, 0x80}, 0x8410, 0x4210},
    {0x00080408, 0x00080408, {0x08, 0x04, 0x08}, 0x0821, 0x0401},
    {0x00070307, 0x00070307, {0x07, 0x03, 0x07}, 0x0000, 0x0000},
    {0x12345678, 0x12345678, {0x78, 0x56, 0x34}, 0x32AF, 0x194F},
};

// Builds the value from single bytes, so the result depends neither on the host's byte order nor
// on the alignment of the buffer.
std::uint16_t word_at(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);  // stored low byte first
}

TEST(PixelConverters, TableOfSinglePixels) {
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(testing::Message() << std::hex << "frame pixel 0x" << c.frame);
        // convert_32 works in steps of eight pixels: give it a row of eight copies.
        std::array<std::uint32_t, 8> row;
        row.fill(c.frame);
        std::array<std::uint8_t, 32> out{};
        convert_32(out.data(), row.data(), 8);
        for (int i = 0; i < 8; ++i) {
            std::uint32_t word;
            // Copying avoids reading a byte buffer through a wider pointer type.
            std::memcpy(&word, out.data() + 4 * i, 4);
            EXPECT_EQ(word, c.out32);
        }

        // Refilling wipes the previous converter's output, so stale bytes can't satisfy a check,
        // and the first byte after the pixel shows an overrun.
        out.fill(0xEE);
        convert_24(out.data(), &c.frame, 1);
        EXPECT_EQ(out[0], c.out24[0]);
        EXPECT_EQ(out[1], c.out24[1]);
        EXPECT_EQ(out[2], c.out24[2]);
        EXPECT_EQ(out[3], 0xEE) << "convert_24 wrote past its pixel";

        out.fill(0xEE);
        convert_565(out.data(), &c.frame, 1);
        EXPECT_EQ(word_at(out.data()), c.out565);
        EXPECT_EQ(out[2], 0xEE) << "convert_565 wrote past its pixel";

        out.fill(0xEE);
        convert_555(out.data(), &c.frame, 1);
        EXPECT_EQ(word_at(out.data()), c.out555);
        EXPECT_EQ(out[2], 0xEE) << "convert_555 wrote past its pixel";
    }
}

TEST(PixelConverters, SelectionRestsOnTheBitCountAlone) {
    struct Case {
        std::uint32_t bits, red, green, blue;
        RowConverter want;
    };
    // Rows with the same bit count but different masks must give the same converter; a count
    // without a converter gives null, even with plausible masks, as for 31.
    const Case cases[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, &convert_32},
        {32, 0xFF, 0xFF00, 0xFF0000,
         &convert_32},  // blue-high masks: still blue in the lowest byte
        {24, 0xFF0000, 0xFF00, 0xFF, &convert_24},
        {16, 0xF800, 0x07E0, 0x001F, &convert_565},
        {16, 0x7C00, 0x03E0, 0x001F,
         &convert_565},  // 5-5-5 masks on a 16-bit surface: written as 5-6-5
        {15, 0x7C00, 0x03E0, 0x001F, &convert_555},
        {8, 0, 0, 0, nullptr},
        {4, 0, 0, 0, nullptr},
        {0, 0, 0, 0, nullptr},
        {1, 0, 0, 0, nullptr},
        {31, 0xFF0000, 0xFF00, 0xFF, nullptr},
        {48, 0, 0, 0, nullptr},
        {64, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(select_converter(c.bits, c.red, c.green, c.blue), c.want) << c.bits << " bits";
    }
}

// Reference conversion of one pixel, written from the channels rather than from the converters'
// shifts.
std::vector<std::uint8_t> reference_pixel(std::uint32_t v, int bits) {
    const std::uint32_t r = (v >> 16) & 0xFF;
    const std::uint32_t g = (v >> 8) & 0xFF;
    const std::uint32_t b = v & 0xFF;
    std::uint32_t word = 0;
    switch (bits) {
        // Whole pixel, lowest byte first, with the top byte kept.
        case 32:
            return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                    std::uint8_t(v >> 24)};
        case 24:
            return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
        case 16:
            // Division drops the low bits: 0x12345678 has red 52, green 86, blue 120, so 6 << 11 |
            // 21 << 5 | 15 = 0x32AF.
            word = (r / 8) << 11 | (g / 4) << 5 | (b / 8);
            break;
        case 15:
            // Green loses one more bit than in 5-6-5, and red moves down by one: the same pixel
            // gives 6 << 10 | 10 << 5 | 15 = 0x194F.
            word = (r / 8) << 10 | (g / 8) << 5 | (b / 8);
            break;
    }
    return {std::uint8_t(word), std::uint8_t(word >> 8)};
}

TEST(PixelConverters, RowsOfEveryLengthAreExactAndStopAtTheirEnd) {
    struct Format {
        int bits;
        RowConverter convert;
        int bytes;
    };
    const Format formats[] = {
        {32, &convert_32, 4}, {24, &convert_24, 3}, {16, &convert_565, 2}, {15, &convert_555, 2}};
    // The fixed seed makes a failure repeatable. The values also fill the top byte, which the 24,
    // 16 and 15-bit formats must ignore.
    std::mt19937 random(1234);
    // Must hold at least as many pixels as the largest count below, 640.
    std::vector<std::uint32_t> source(650);
    for (auto& v : source) v = static_cast<std::uint32_t>(random());

    // Lengths on and around multiples of eight, so a converter that works in groups is also tried
    // with a remainder.
    const std::int32_t counts[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 24, 640};
    for (const Format& f : formats) {
        for (const std::int32_t count : counts) {
            for (const int misalign : {0, 1, 3}) {  // surface rows need not be aligned
                SCOPED_TRACE(testing::Message()
                             << f.bits << " bits, " << count << " pixels, offset " << misalign);
                const std::size_t row_bytes = static_cast<std::size_t>(count) * f.bytes;
                // The 64 spare bytes leave at least 61 behind the row at the largest offset, so a
                // short overrun lands in the buffer and is seen.
                std::vector<std::uint8_t> out(row_bytes + 64, 0xA5);
                f.convert(out.data() + misalign, source.data(), count);
                for (std::int32_t i = 0; i < count; ++i) {
                    const auto want = reference_pixel(source[static_cast<std::size_t>(i)], f.bits);
                    ASSERT_EQ(0, std::memcmp(
                                     out.data() + misalign + static_cast<std::size_t>(i) * f.bytes,
                                     want.data(), want.size()))
                        << "pixel " << i;
                }
                for (std::size_t i = 0; i < out.size(); ++i) {
                    // Checks both sides of the row: the skipped bytes in front of it when the
                    // offset is not 0, and the spare bytes behind it.
                    if (i < static_cast<std::size_t>(misalign) || i >= misalign + row_bytes) {
                        ASSERT_EQ(out[i], 0xA5) << "byte " << i << " outside the row was written";
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tessora
