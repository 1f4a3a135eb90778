// vostik, the program's frame-buffer display library: puts a 32-bit frame on the whole screen or in a window; used by the driver.
//
// One display per process, kept in process-wide state (display/vostik_state.h); single-threaded. It talks
// to the window system installed with platform::install_window_system() when vostik_open runs, which
// must outlive vostik_close. Failures are reported only by vostik_open's result; nothing is logged.
//
// Use: vostik_open once; vostik_present once per frame; vostik_close once at the end. After a failed
// open, vostik_present shows nothing (it still paces) and vostik_close releases what the open made.
#pragma once

#include <cstdint>

#include "platform/window_types.h"

namespace tessora {

// Opens the display: loads the display system, registers the window class "vostik", creates the window
// (`title` as caption; borrowed), sets width x height at 32, else 24, else 16 bits (full-screen only),
// creates the surfaces, checks the pixel format and chooses the row converter. `fullscreen` non-zero:
// full-screen with the pointer hidden; 0: a window whose client area is width x height.
// Returns 1 when ready, 0 at the first step that fails (what was made stays in place).
std::int32_t vostik_open(const char* title, std::int32_t width, std::int32_t height,
                         std::int32_t fullscreen);

// Shows one frame: width x height pixels 0x00RRGGBB, row-major, rows back to back (borrowed, only read).
// Full-screen and inactive: the frame is dropped. A frame whose surface cannot be locked is dropped too.
// Shown or dropped, and after a failed open too, it ends with the window system's pace_frame, so
// that frames follow each other at the window system's frame rate (60 per second) either way.
void vostik_present(const std::uint32_t* frame);

// Takes everything down: surfaces and device, window, class; shows the pointer again.
void vostik_close();

// Window procedure of the class "vostik": repaints, ignores close requests (posts a quit message that
// nobody reads), follows activation, refuses the screen saver and monitor power-down. Called by the
// window system, never by the program.
platform::LResult vostik_window_proc(platform::WindowHandle window, std::uint32_t message,
                                     platform::WParam wparam, platform::LParam lparam);

}  // namespace tessora
