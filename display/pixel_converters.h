// Row converters from the 32-bit frame to the display's pixel formats, and the choice among them;
// used by vostik (open and present).
//
// Pure functions of memory: no platform header, no allocation, no state. The frame's pixels are
// 0x00RRGGBB words; only convert_32 keeps the top byte.
#pragma once

#include <cstdint>

namespace tessora {

// Writes `count` pixels (>= 1) converted from `source` to `destination`, packed without gaps, and
// nothing beyond them. `destination`: first byte of a surface row (any alignment); `source`: first
// pixel of a frame row. Both are owned by the caller.
using RowConverter = void (*)(void* destination, const std::uint32_t* source, std::int32_t count);

// 4 bytes per pixel: the word unchanged, all 32 bits. Moves 8 pixels per step with 64-bit loads and
// stores; a count that is not a multiple of 8 (never the case for the 640-pixel rows) ends with
// single pixels.
void convert_32(void* destination, const std::uint32_t* source, std::int32_t count);
// 3 bytes per pixel: blue (bits 0-7), green (8-15), red (16-23), in that order.
void convert_24(void* destination, const std::uint32_t* source, std::int32_t count);
// 2 bytes per pixel, a little-endian word: red bits 15-11, green 10-5, blue 4-0 (top bits of each
// channel).
void convert_565(void* destination, const std::uint32_t* source, std::int32_t count);
// 2 bytes per pixel, a little-endian word: 0 in bit 15, red bits 14-10, green 9-5, blue 4-0.
void convert_555(void* destination, const std::uint32_t* source, std::int32_t count);

// The converter for a surface of `bit_count` bits per pixel: 32, 24, 16 (always 5-6-5) or 15; null
// for any other. The masks are accepted but not consulted. Called once by vostik_open.
RowConverter select_converter(std::uint32_t bit_count, std::uint32_t red_mask,
                              std::uint32_t green_mask, std::uint32_t blue_mask);

}  // namespace tessora
