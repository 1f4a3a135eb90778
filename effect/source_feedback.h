// Feedback of the frame into the source layer (flash and letterbox bars); called by the frame pass.
//
// Both steps work on the 640 x 480 frame and source layer of the intro (row-major, 307200 words
// each): they read the frame, write the source layer and keep no state between calls.
//
// These are the straightforward loops; source_feedback_fast.h has vector versions (and one fused
// with the blur) that the frame pass uses, held to these by the tests.
#pragma once

#include <cstdint>

#include "base/intro_sizes.h"

namespace tessora {

// rows per letterbox band
inline constexpr std::int32_t kBarRows = 60;
inline constexpr std::int32_t kBarPixels = kBarRows * kFrameWidth;  // 38400
// 268800: row 420, column 0
inline constexpr std::int32_t kBottomBarFirst = kFramePixels - kBarPixels;

// source[k] = frame[k] << 16 (unsigned, the top 16 bits lost) for all 307200 pixels:
// 0x00RRGGBB becomes 0xGGBB0000. The driver calls it in passes whose spectrum trigger fires.
void flash_source(std::uint32_t* source, const std::uint32_t* frame);

// Rewrites rows 0..59 (top band) and 420..479 (bottom band) of the source layer: where the band's
// flag is on, source[k] = frame[k] * m mod 2^32 with m = (elapsed_ms rem 32) + 1 (remainder
// truncated toward zero, so m is 1..32 for elapsed_ms >= 0 and -30..1 below 0); where it is off,
// 0. Rows 60..419 are not touched. The driver calls it in every pass, after the flash.
void update_letterbox_bars(std::uint32_t* source, const std::uint32_t* frame,
                           std::int32_t elapsed_ms, bool top_bar, bool bottom_bar);

}  // namespace tessora
