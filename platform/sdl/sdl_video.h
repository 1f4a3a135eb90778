// SDL's video subsystem as the SDL platform files share it: process hints, start-up, the program's
// name and icon; used by sdl_display.cpp, sdl_dialog.cpp and sdl_main.cpp.
//
// SDL counts its subsystem starts: every start_sdl_video() that returned true is matched by one
// SDL_QuitSubSystem(SDL_INIT_VIDEO) by the same caller.
#pragma once

#include "platform/sdl/icon_image.h"

struct SDL_Window;

namespace tessora::platform {

// Sets the SDL hints the program runs with: no signal handlers (the program catches Ctrl-C itself,
// interrupt_flag.h), no minimising on focus loss, no screen saver, nearest-neighbour scaling.
// Must come before the first SDL_Init* of the process; start_sdl_video calls it.
void set_sdl_process_hints();

// The program's name for the window manager and task bars (its class name on X11, app id on
// Wayland), and the icon of every window made from now on. Call once, before the first window;
// `name` and the icon's pixels are borrowed for the rest of the process.
void set_sdl_program_identity(const char* name, const IconImage& icon);

// The name given above ("" when none), for a window created without a title.
const char* sdl_program_name();

// Gives `window` the program's icon, when there is one.
void give_sdl_window_icon(SDL_Window* window);

// Starts SDL's video subsystem on a real display. False (nothing started) when there is none:
// neither DISPLAY nor WAYLAND_DISPLAY is set, SDL's video cannot start, or SDL picks its
// invisible "offscreen" or "dummy" driver.
bool start_sdl_video();

}  // namespace tessora::platform
