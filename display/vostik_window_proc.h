// The window procedure of the DirectDraw display's window class "vostik"; internal to display/
// (Windows), read by its tests.
#pragma once

#include <cstdint>

#include "display/window_system_types.h"

namespace tessora {

// Repaints, ignores close requests (posts a quit message, which the desktop reports as a close
// request; the driver honours it only for a windowed run), follows activation, refuses the screen
// saver and monitor power-down. Called by the window system, never by the program.
platform::LResult vostik_window_proc(platform::WindowHandle window, std::uint32_t message,
                                     platform::WParam wparam, platform::LParam lparam);

}  // namespace tessora
