// The program's name and icon on Windows: the caption of a top-level window made without one, and
// the icon of every window class and dialog; used by win32_window_system.cpp, win32_desktop.cpp and
// win32_main.cpp.
//
// The Linux build names its windows and gives them the icon through SDL (sdl/sdl_video.h); this is
// the same for the Win32 windows: the display's window (whose class the window system registers)
// and the launcher (the system's dialog over the template in the program's resources).
// Process-wide, single-threaded, set once by the entry point before the first window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tessora::platform {

// `name` (borrowed for the rest of the process; null or "": none) captions the top-level windows
// made without a title; `icon_id` is the icon group resource in the program's own module (0: none).
// Each call replaces what an earlier one set.
void set_win32_program_identity(const char* name, std::int32_t icon_id);

// The caption of a top-level window asked for with `title`: the title when it has text, else the
// program's name (else "").
const char* win32_window_caption(const char* title);

// The program's icon at the system's large or small (`small_icon`) icon size, loaded from the
// program's module once and kept for the rest of the process; null when there is none.
HICON win32_program_icon(bool small_icon);

// Gives the dialog `dialog` the program's icon, both sizes (WM_SETICON), and, when its template
// gave it no caption, the program's name as caption. Called when the dialog starts (WM_INITDIALOG).
void give_win32_dialog_identity(HWND dialog);

}  // namespace tessora::platform
