// The two images carried inside the program as PCX bytes; read by the start-up code and the tools.
//
// The arrays are generated at build time from assets/picture.pcx and assets/font_strip.pcx and
// live in static storage for the whole process; nothing frees or writes them.
#pragma once

#include <cstdint>

#include "base/intro_sizes.h"

namespace tessora {

extern const uint8_t embedded_picture[];  // the picture, a PCX file of embedded_picture_size bytes
extern const uint8_t
    embedded_font_strip[];  // the font strip, a PCX file of embedded_font_strip_size bytes

inline constexpr int32_t embedded_picture_size = 139367;   // bytes
inline constexpr int32_t embedded_font_strip_size = 4021;  // bytes

// Their sizes: the picture is kFrameWidth x kFrameHeight (it is decoded straight into the source
// layer), the font strip kStripWidth x kStripHeight (base/intro_sizes.h).

}  // namespace tessora
