// Runs one modal dialog in an SDL2 window; used by the SDL desktop (sdl_desktop.cpp) for
// dialog_box.
//
// The window is centred on the screen, sized to the template's client area (see dialog_controller.h
// for the units), titled with the template's title, and painted in software into the window
// surface. Input: mouse clicks on buttons and check boxes, Enter, Esc, Space, Tab and Shift+Tab,
// and the window manager's close request (treated as Esc).
//
// Limitations: no display (no X or Wayland server, or SDL's off-screen or dummy video driver) means
// no dialog: the result is -1. The window manager may add a close box the template does not ask
// for.
#pragma once

#include <cstdint>

#include "platform/sdl/dialog_controller.h"

namespace tessora::platform {

// Shows `dialog_template` until its procedure ends it; returns the value given to end_dialog, or -1
// when no window could be made. The window carries the program's icon; its caption is the
// template's title, whatever it is, while the window manager learns the program's name from the
// window class (sdl_video.h). An interrupt (interrupt_flag.h) ends it as a close request does,
// within 100 ms. Blocks the calling thread; the template and the painter are borrowed.
std::intptr_t run_sdl_dialog(const DialogTemplate& dialog_template, DialogProcedure procedure,
                             LParam init_param, const TextPainter& painter);

}  // namespace tessora::platform
