// Text drawn into a dialog's pixels: what the program hands a port that draws its launcher itself
// (the SDL port; a port whose system draws its dialogs, as Windows does, takes none).
//
// The program supplies one over its bitmap font (driver/font_text_painter.h); the port's dialog
// manager measures its controls' captions with it and paints them. Every call comes from the
// program's one thread, inside the dialog's run.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessora::platform {

class TextPainter {
  public:
    virtual std::int32_t text_width(std::string_view text) const = 0;  // pixels
    virtual std::int32_t text_height() const = 0;                      // pixels
    // Draws `text` with its top-left corner at x, y into a width x height 0x00RRGGBB buffer whose
    // rows are `pitch` pixels apart, in `colour`, clipped to the buffer.
    virtual void draw_text(std::uint32_t* pixels, std::int32_t pitch, std::int32_t width,
                           std::int32_t height, std::int32_t x, std::int32_t y,
                           std::string_view text, std::uint32_t colour) const = 0;

  protected:
    ~TextPainter() = default;
};

}  // namespace tessora::platform
