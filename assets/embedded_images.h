// The two images carried inside the program as PCX bytes; read by the start-up code and the tools.
//
// The arrays are generated at build time from assets/picture.pcx and assets/font_strip.pcx and
// live in static storage for the whole process; nothing frees or writes them.
#pragma once

#include <cstdint>

#include "base/intro_sizes.h"

namespace tessora {

// the picture, a PCX file of kEmbeddedPictureSize bytes
extern const std::uint8_t embedded_picture[];
extern const std::uint8_t
    embedded_font_strip[];  // the font strip, a PCX file of kEmbeddedFontStripSize bytes

inline constexpr std::int32_t kEmbeddedPictureSize = 139367;  // bytes
inline constexpr std::int32_t kEmbeddedFontStripSize = 4021;  // bytes

// Their sizes: the picture is kFrameWidth x kFrameHeight (it is decoded straight into the source
// layer), the font strip kStripWidth x kStripHeight (base/intro_sizes.h).

}  // namespace tessora
