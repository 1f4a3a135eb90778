// Draws dialog text with the intro's bitmap font; the entry point hands one to the desktop for the
// launcher.
#pragma once

#include "font/bitmap_font.h"
#include "port/text_painter.h"

namespace tessora {

// Text in the glyphs of a prepared BitmapFont: strip rows 1 to 18 of each glyph (the marker row is
// left out), one pixel between glyphs. Characters outside the font's alphabet draw as spaces; a
// font with fewer glyphs than a character needs draws nothing for it.
class FontTextPainter final : public platform::TextPainter {
  public:
    // Both borrowed; they must outlive the painter and the font must be prepared (init done).
    FontTextPainter(const BitmapFont& font, const std::int32_t* strip)
        : font_(font), strip_(strip) {}

    std::int32_t text_width(std::string_view text) const override;
    std::int32_t text_height() const override;
    void draw_text(std::uint32_t* pixels, std::int32_t pitch, std::int32_t width,
                   std::int32_t height, std::int32_t x, std::int32_t y, std::string_view text,
                   std::uint32_t colour) const override;

  private:
    const Glyph* glyph(char c) const;

    const BitmapFont& font_;
    const std::int32_t* strip_;
};

}  // namespace tessora
