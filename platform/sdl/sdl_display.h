// vostik on SDL2: the display's share of SDL's events, and its state for tests; used by the SDL
// desktop (sdl_desktop.cpp) and the display checks.
//
// vostik_open, vostik_present and vostik_close (port/vostik.h) are written directly on SDL in
// sdl_display.cpp:
// - open: SDL's video on a real display (sdl_video.h; else 0), one window (full-screen: a
//   borderless window covering the desktop, SDL_WINDOW_FULLSCREEN_DESKTOP, with the pointer
//   hidden; windowed: a resizable window whose client area is width x height), one renderer with
//   vsync (a software one when no other can be had), one streaming texture of XRGB8888 (the top
//   byte of a frame word is never shown). The screen saver is kept off while it is open.
// - present: the frame copied once into the texture, drawn scaled to fit the window with its
//   aspect kept, nearest-neighbour, black bars around it (sdl_letterbox.h), and presented. A
//   full-screen display that lost the focus drops its frames. Shown or dropped, and after a
//   failed open too, every present ends with the frame pacer (platform/pacing/frame_pacer.h): passes stay at
//   least 1/60 s apart whatever the display's refresh rate, so the swarm keeps its speed and no
//   core is pinned while nothing is shown.
// - close: texture, renderer and window destroyed, the pointer and the screen saver given back.
//
// Events: SDL has one event queue, which the desktop drains where the driver polls the keys; it
// hands every event to sdl_display_handle_event first. Focus gained and lost set the display
// active or inactive; exposure redraws the last frame; a render device reset makes a new texture.
//
// Limitations: one display per process (its state is process-wide, as vostik's is);
// single-threaded; no display-mode switch (full-screen scales the 640 x 480 frame to the desktop).
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/pacing/frame_pacer.h"

union SDL_Event;
struct SDL_Window;

namespace tessora::platform {

// What the display does with one event from SDL's queue (nothing, for events not its own).
void sdl_display_handle_event(const SDL_Event& event);

// The clock the pacer of the next vostik_open reads and sleeps on (borrowed; null: the steady
// clock), and the least time between two presents returning (zero: no pacing). For tests.
void set_sdl_display_pacing(FrameClock* clock, std::chrono::steady_clock::duration minimum);

// The display's state as tests see it.
struct SdlDisplayState {
    bool open = false;        // a vostik_open succeeded and no vostik_close came since
    bool fullscreen = false;  // of the open display
    bool active = false;      // has the focus (frames of a full-screen display are shown only then)
    std::uint64_t shown = 0;  // frames presented since the open
};
SdlDisplayState sdl_display_state();
// The display's window while it is open, else null. For tests.
SDL_Window* sdl_display_window();

}  // namespace tessora::platform
