// Reader of extended dialog templates (the DIALOGEX layout); used by the launcher's dialog manager.
//
// A template is a little-endian byte block: a header (version 1, signature 0xFFFF, help id,
// extended style, style, item count, x, y, cx, cy, menu, class, title, and the font when the
// style has DS_SETFONT), then each item on a 4-byte boundary (help id, extended style, style,
// x, y, cx, cy, id, class, text, creation-data size and bytes). Strings are UTF-16LE and
// null-terminated; a menu, class or text may instead be an ordinal (0xFFFF, then a 16-bit value).
//
// Limitations, stated plainly: texts are kept as narrow strings (code units above 0x7F become
// '?'); creation data is skipped; at most `kMaxDialogItems` items and `kMaxDialogText` characters
// per text are accepted. Any malformed or truncated block is rejected as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessora {

inline constexpr std::uint32_t kDialogStyleSetFont = 0x40;   // DS_SETFONT
inline constexpr std::uint16_t kDialogClassButton = 0x0080;  // predefined button class atom
inline constexpr std::size_t kMaxDialogItems = 256;
inline constexpr std::size_t kMaxDialogText = 1024;

// A menu, window class or text: either a string or an ordinal.
struct DialogName {
    bool is_ordinal = false;
    std::uint16_t ordinal = 0;  // valid when is_ordinal
    std::string text;           // valid when !is_ordinal; empty means "none"
};

struct DialogItem {
    std::uint32_t help_id = 0;
    std::uint32_t ex_style = 0;
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t id = 0;                       // control identifier
    DialogName window_class;                    // ordinal 0x0080 = button
    DialogName text;
    std::uint16_t extra_size = 0;  // creation data bytes (skipped)
};

struct DialogTemplate {
    std::uint32_t help_id = 0;
    std::uint32_t ex_style = 0;
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DialogName menu;
    DialogName window_class;
    std::string title;
    bool has_font = false;  // style has DS_SETFONT
    std::uint16_t point_size = 0;
    std::uint16_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t charset = 0;
    std::string typeface;
    std::vector<DialogItem> items;
};

// Parses `size` bytes at `data` into `out`. Returns false (and leaves `out` unspecified) when
// the block is not a well-formed extended template. Reads nothing outside [data, data + size).
// Called once per dialog shown, before the dialog window is created; `data` stays the caller's.
bool parse_dialog_template(const std::uint8_t* data, std::size_t size, DialogTemplate& out);

}  // namespace tessora
