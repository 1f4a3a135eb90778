// BitmapFont: glyph table from the strip's marker row and single-character drawing, for the end
// title.
#include "font/bitmap_font.h"

namespace tessora {
namespace {

constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz -,.?";
constexpr std::int32_t kAlphabetLength = sizeof(alphabet) - 1;  // 31
constexpr std::int32_t kSpaceGlyph = 26;

}  // namespace

void BitmapFont::set_dimensions(std::int32_t kFrameW, std::int32_t kFrameH, std::int32_t strip_w,
                                std::int32_t strip_h) {
    frame_width = kFrameW;
    frame_height = kFrameH;
    strip_width = strip_w;
    strip_height = strip_h;
}

std::int32_t BitmapFont::init(const std::int32_t* strip) {
    std::int32_t markers[kMaxMarkers];
    std::int32_t marker_count = 0;
    const std::int32_t columns = strip_width < kMaxMarkers ? strip_width : kMaxMarkers;
    for (std::int32_t column = 0; column < columns; ++column) {
        if (strip[column] == 0) {
            markers[marker_count++] = column;
        }
    }
    glyph_count = marker_count / 2 < kAlphabetLength ? marker_count / 2 : kAlphabetLength;
    for (std::int32_t i = 0; i < glyph_count; ++i) {
        glyphs[i] = Glyph{markers[2 * i], markers[2 * i + 1], alphabet[i]};
    }
    return marker_count;
}

std::int32_t BitmapFont::glyph_index(char character) {
    for (std::int32_t i = 0; i < kAlphabetLength; ++i) {
        if (alphabet[i] == character) {
            return i;
        }
    }
    return kSpaceGlyph;
}

void BitmapFont::draw_char(std::int32_t x, std::int32_t y, char character,
                           const std::int32_t* strip, std::uint32_t* frame) const {
    const std::int32_t g = glyph_index(character);
    if (g >= glyph_count) {
        return;  // the strip had too few marker pairs: the entry was never filled
    }
    const Glyph& glyph = glyphs[g];
    // 64-bit coordinates: x + i and y + r must not overflow for callers far outside the frame.
    for (std::int32_t r = 0; r < kStripRows; ++r) {
        const std::int64_t row = static_cast<std::int64_t>(y) + r;
        if (row <= 0 || row >= frame_height) {
            continue;
        }
        const std::int32_t* strip_row = strip + r * kStripStride;
        for (std::int32_t i = 0; i < glyph.end - glyph.start; ++i) {
            const std::int64_t column = static_cast<std::int64_t>(x) + i;
            if (strip_row[glyph.start + i] == 0 && column > 0 && column < frame_width) {
                frame[row * frame_width + column] = kInkColour;
            }
        }
    }
}

}  // namespace tessora
