// vostik, the program's frame-buffer display library: puts a 32-bit frame on the whole screen or in
// a window; used by the driver.
//
// One implementation per platform, each written directly on it, behind these three functions:
// - Windows: DirectDraw and the Win32 window functions (display/vostik_*.cpp, over the window
//   system installed with platform::install_window_system() (display/window_system.h); its tests
//   run it over a fake).
// - Linux: SDL2 (platform/sdl/sdl_display.h).
// - The page: the canvas (platform/web/web_display.cpp).
//
// One display per process, kept in process-wide state; single-threaded. Failures are reported only
// by vostik_open's result; nothing is logged.
//
// Use: vostik_open once; vostik_present once per frame; vostik_close once at the end. After a
// failed open, vostik_present shows nothing (it still paces) and vostik_close releases what the
// open made.
#pragma once

#include <cstdint>

namespace tessora {

// Opens the display: full-screen (`fullscreen` non-zero; the pointer hidden) or a window whose
// client area is width x height (0), captioned `title` (borrowed; "" for the program's name where
// the platform shows one). Returns 1 when ready, 0 at the first step that fails (what was made
// stays in place until vostik_close).
std::int32_t vostik_open(const char* title, std::int32_t width, std::int32_t height,
                         std::int32_t fullscreen);

// Shows one frame: width x height pixels 0x00RRGGBB, row-major, rows back to back (borrowed, only
// read; the top byte of each word is never shown). Full-screen and inactive: the frame is dropped.
// Windowed, after the desktop's resolution or depth changed, the surfaces are made anew in its
// format first (display/vostik_surfaces.h).
// Shown or dropped, and after a failed open too, it returns no sooner than one frame time (1/60 s)
// after the previous present returned, so that a pass that shows nothing does not spin.
void vostik_present(const std::uint32_t* frame);

// Takes everything down and gives back what the open took (the screen, the pointer).
void vostik_close();

}  // namespace tessora
