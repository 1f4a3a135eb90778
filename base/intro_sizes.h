// The sizes several modules must agree on: the frame and source layer, the font strip and the
// spectrum; included by the core, the driver, audio, display and the renderer.
//
// Defined here once. A module whose own size must match one of these says so with a
// static_assert next to its own definition.
#pragma once

#include <cstdint>

namespace tessora {

inline constexpr std::int32_t kFrameWidth = 640;   // frame and source layer, pixels
inline constexpr std::int32_t kFrameHeight = 480;  // pixels
inline constexpr std::int32_t kFramePixels = kFrameWidth * kFrameHeight;  // 307200 words, row-major

inline constexpr std::int32_t kStripWidth = 600;  // font strip, pixels (also its row stride)
inline constexpr std::int32_t kStripHeight = 19;  // pixels; row 0 is the marker row

inline constexpr std::int32_t kSpectrumBins = 1024;  // floats per spectrum fetch

}  // namespace tessora
