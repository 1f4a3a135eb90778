// The windowed display's surfaces and the converter for their format, made at open and made anew
// after a change of the desktop's mode; used by vostik_open and vostik_present.
#pragma once

#include "display/vostik_state.h"

namespace tessora {

// Windowed: creates `primary` (the screen) and `back_surface` (off-screen, width x height, in the
// display's format), then binds a clipper to `window` and sets it on `primary` (the clipper is
// created only when there is none yet; its results are ignored). False when a surface cannot be
// created; what was made stays in `s`. Owned by the device, released by vostik_close.
bool create_windowed_surfaces(VostikState& s);

// Reads the pixel format of `primary` into `s.pixel_format` and chooses `s.converter` for it. False
// (converter null) when the format is not direct colour or its bit count has no converter.
bool choose_converter(VostikState& s);

// Windowed, after a blit or a restore reported kErrorWrongMode (the desktop's resolution or depth
// changed): releases `primary` and `back_surface`, creates both anew with the clipper set on the
// new primary, and chooses the converter for the desktop's current format. True when the display is
// ready again (s.remake_surfaces cleared); false leaves s.remake_surfaces set and the converter
// null, so that the next frame tries again.
bool remake_windowed_surfaces(VostikState& s);

}  // namespace tessora
