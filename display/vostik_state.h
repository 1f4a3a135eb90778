// The display library's process-wide state and its shared show step; internal to display/, read by
// its tests.
#pragma once

#include <cstdint>

#include "display/pixel_converters.h"
#include "display/window_system.h"

namespace tessora {

// Zero / none until vostik_open sets it; back to that after vostik_close.
struct VostikState {
    platform::WindowSystem* system =
        nullptr;                  // the window system vostik_open found installed; not owned
    std::int32_t fullscreen = 0;  // non-zero: full-screen; 0: windowed
    std::int32_t width = 0;       // frame and display area, pixels
    std::int32_t height = 0;
    platform::ModuleHandle instance = platform::ModuleHandle::none;  // the program's module
    platform::LibraryHandle ddraw_library =
        platform::LibraryHandle::none;               // the display system; never unloaded
    platform::DisplayDevice* direct_draw = nullptr;  // the device (one reference)
    platform::WindowHandle window = platform::WindowHandle::none;
    bool class_registered = false;  // register_class succeeded
    platform::Surface* primary =
        nullptr;  // full-screen: front of the flip chain; windowed: the screen
    platform::Surface* back_surface =
        nullptr;  // full-screen: the chain's back buffer; windowed: off-screen
    platform::Clipper* clipper = nullptr;  // windowed only: bound to `window`, set on `primary`
    platform::PixelFormat pixel_format;    // of `primary`, read at open and for new surfaces
    RowConverter converter = nullptr;  // chosen at open; null until the open succeeds, and while
                                       // new surfaces are due but could not yet be made
    std::int32_t active = 0;           // 1 after a successful open; then the last activation notice
    bool remake_surfaces = false;      // windowed: the desktop's mode changed; new surfaces are due
};

// The one instance.
VostikState& vostik_state();

// The show step: full-screen, flip the chain; windowed, blit the whole back surface onto the client
// area of `window`. Does nothing while the surfaces it needs are missing. A windowed blit that
// reports kErrorWrongMode after a successful open sets `remake_surfaces`; no other result is acted
// on.
void vostik_show(platform::WindowHandle window);

}  // namespace tessora
