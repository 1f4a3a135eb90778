// Draws dialog text with the intro's bitmap font; see font_text_painter.h.
#include "driver/font_text_painter.h"

namespace tessora {
namespace {
// Measures and draws text from the columns start to end (exclusive) that each glyph occupies in
// the decoded strip. Measuring and drawing advance by the same glyph width plus gap, so a measured
// text fits what is drawn.
constexpr std::int32_t kGap = 1;  // pixels between glyphs
}

const Glyph* FontTextPainter::glyph(char c) const {
    const std::int32_t g = BitmapFont::glyph_index(c);
    return g < font_.glyph_count ? &font_.glyphs[g] : nullptr;
}

std::int32_t FontTextPainter::text_width(std::string_view text) const {
    std::int32_t width = 0;
    for (char c : text) {
        if (const Glyph* g = glyph(c)) width += g->end - g->start + kGap;
    }
    // The last glyph has no gap after it: widths 8 and 5 sum to 15 with gaps, giving 14. Text
    // without glyphs stays 0.
    return width > 0 ? width - kGap : 0;
}

std::int32_t FontTextPainter::text_height() const {
    return BitmapFont::kStripRows - 1;
}

void FontTextPainter::draw_text(std::uint32_t* pixels, std::int32_t pitch, std::int32_t width,
                                std::int32_t height, std::int32_t x, std::int32_t y,
                                std::string_view text, std::uint32_t colour) const {
    for (char c : text) {
        const Glyph* g = glyph(c);
        if (g == nullptr) continue;
        for (std::int32_t row = 1; row < BitmapFont::kStripRows; ++row) {
            // Strip row 1 lands on y, as marker row 0 is skipped.
            const std::int32_t py = y + row - 1;
            if (py < 0 || py >= height) continue;
            for (std::int32_t col = g->start; col < g->end; ++col) {
                const std::int32_t px = x + col - g->start;
                if (px < 0 || px >= width) continue;
                // Zero is ink; other values leave the background untouched. pitch counts pixels,
                // not bytes.
                if (strip_[row * BitmapFont::kStripStride + col] == 0) {
                    pixels[static_cast<std::ptrdiff_t>(py) * pitch + px] = colour;
                }
            }
        }
        x += g->end - g->start + kGap;
    }
}

}  // namespace tessora
