// BitmapFont: glyph table from the strip's marker row and single-character drawing, for the end title.
#include "font/bitmap_font.h"

namespace tessora {
namespace {

constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz -,.?";
constexpr int32_t alphabet_length = sizeof(alphabet) - 1;  // 31
constexpr int32_t space_glyph = 26;

}  // namespace

void BitmapFont::set_dimensions(int32_t frame_w, int32_t frame_h, int32_t strip_w,
                                int32_t strip_h) {
    frame_width = frame_w;
    frame_height = frame_h;
    strip_width = strip_w;
    strip_height = strip_h;
}

int32_t BitmapFont::init(const int32_t* strip) {
    int32_t markers[max_markers];
    int32_t marker_count = 0;
    const int32_t columns = strip_width < max_markers ? strip_width : max_markers;
    for (int32_t column = 0; column < columns; ++column) {
        if (strip[column] == 0) {
            markers[marker_count++] = column;
        }
    }
    glyph_count = marker_count / 2 < alphabet_length ? marker_count / 2 : alphabet_length;
    for (int32_t i = 0; i < glyph_count; ++i) {
        glyphs[i] = Glyph{markers[2 * i], markers[2 * i + 1], alphabet[i]};
    }
    return marker_count;
}

int32_t BitmapFont::glyph_index(char character) {
    for (int32_t i = 0; i < alphabet_length; ++i) {
        if (alphabet[i] == character) {
            return i;
        }
    }
    return space_glyph;
}

void BitmapFont::draw_char(int32_t x, int32_t y, char character, const int32_t* strip,
                           uint32_t* frame) const {
    const int32_t g = glyph_index(character);
    if (g >= glyph_count) {
        return;  // the strip had too few marker pairs: the entry was never filled
    }
    const Glyph& glyph = glyphs[g];
    // 64-bit coordinates: x + i and y + r must not overflow for callers far outside the frame.
    for (int32_t r = 0; r < kStripRows; ++r) {
        const int64_t row = static_cast<int64_t>(y) + r;
        if (row <= 0 || row >= frame_height) {
            continue;
        }
        const int32_t* strip_row = strip + r * kStripStride;
        for (int32_t i = 0; i < glyph.end - glyph.start; ++i) {
            const int64_t column = static_cast<int64_t>(x) + i;
            if (strip_row[glyph.start + i] == 0 && column > 0 && column < frame_width) {
                frame[row * frame_width + column] = ink_colour;
            }
        }
    }
}

}  // namespace tessora
