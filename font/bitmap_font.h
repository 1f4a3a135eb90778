// Bitmap font read from the font strip's marker row; the driver draws the end title with it.
//
// The strip is 600 x 19 values (row stride 600); row 0 marks glyph boundaries with the value 0,
// pairs of markers giving each glyph's first column and the column just behind it. Ink is 0.
// The font does no layout: it draws one character at a caller-chosen place, in pure red, clipped
// strictly (frame row 0 and column 0 are never drawn). It keeps no pointer to strip or frame.
#pragma once

#include <cstdint>

#include "base/intro_sizes.h"

namespace tessora {

struct Glyph {
    std::int32_t start;  // strip column of the left marker: first column drawn
    std::int32_t end;    // strip column of the right marker: one past the last column drawn
    char character;      // the glyph's character from the alphabet
};

class BitmapFont {
  public:
    static constexpr std::int32_t kMaxGlyphs = 40;  // capacity of the glyph table
    static constexpr std::int32_t kMaxMarkers =
        1000;  // marker list capacity: strip_width must not exceed it
    static constexpr std::int32_t kStripRows =
        19;  // rows drawn per character, whatever strip_height says
    // row stride of the strip as draw_char reads it
    static constexpr std::int32_t kStripStride = 600;
    static_assert(kStripStride == kStripWidth && kStripRows == kStripHeight,
                  "draw_char reads the intro's font strip");
    static constexpr std::uint32_t kInkColour = 0xFF0000u;  // 0x00RRGGBB, pure red

    // Stores the frame size (frame_width is also the frame's stride) and the strip size.
    // Called once by the driver at start-up with (640, 480, 600, 19).
    void set_dimensions(std::int32_t kFrameW, std::int32_t kFrameH, std::int32_t strip_w,
                        std::int32_t strip_h);

    // Scans the marker row of `strip` (borrowed for the call) and builds the glyph table.
    // Returns the number of markers found (all counted); builds min(markers / 2, 31) glyphs.
    // Called once by the driver at start-up. Scans at most 1000 columns, whatever strip_width says.
    std::int32_t init(const std::int32_t* strip);

    // Glyph number of a character: a..z -> 0..25, ' ' 26, '-' 27, ',' 28, '.' 29, '?' 30,
    // anything else 26 (the space). Uses no state.
    static std::int32_t glyph_index(char character);

    // Draws `character` with its top-left corner at frame (x, y): every ink value (0) of the
    // glyph's 19 strip rows becomes 0xFF0000 where 0 < x + i < frame_width and 0 < y + r <
    // frame_height. A glyph number not below glyph_count draws nothing. strip and frame are
    // borrowed.
    void draw_char(std::int32_t x, std::int32_t y, char character, const std::int32_t* strip,
                   std::uint32_t* frame) const;

    std::int32_t frame_width = 0;   // pixels, > 0; also the frame's row stride
    std::int32_t frame_height = 0;  // pixels, > 0
    std::int32_t strip_width = 0;   // columns of the marker row scanned by init, 0 .. 1000
    std::int32_t strip_height = 0;  // stored, read by nothing
    Glyph glyphs[kMaxGlyphs] = {};  // entries 0 .. glyph_count - 1 set by init
    std::int32_t glyph_count = 0;   // glyphs built by init, 0 .. 31
};

}  // namespace tessora
