// Window-side types of the window-system seam (handles, messages, styles, window classes); used by
// vostik and the window systems under it (display/window_system.h).
//
// The numeric values of the constants are those of the desktop window system the library was first
// written for, so that a backend over that system can pass them straight through; the scripted one
// of the tests interprets them as documented in its header.
#pragma once

#include <cstdint>

#include "port/window_types.h"

namespace tessora::platform {

// Handles of the window system's own objects; zero is "none".
enum class LibraryHandle : std::uintptr_t { none = 0 };
enum class CursorHandle : std::uintptr_t { none = 0 };

// Rectangle helpers: pure arithmetic, no platform call behind them.
inline void set_rect(Rect* rect, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom) {
    *rect = Rect{left, top, right, bottom};
}
inline void offset_rect(Rect* rect, std::int32_t dx, std::int32_t dy) {
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

// Result of a window procedure.
using LResult = std::intptr_t;

inline constexpr std::uint32_t kMessagePaint = 0x000F;
inline constexpr std::uint32_t kMessageClose = 0x0010;
inline constexpr std::uint32_t kMessageActivateApp =
    0x001C;  // wparam: non-zero = this program became active
inline constexpr std::uint32_t kMessageSysCommand = 0x0112;  // wparam: the system command
inline constexpr WParam kSysCommandMinimize = 0xF020;
inline constexpr WParam kSysCommandScreenSave = 0xF140;
inline constexpr WParam kSysCommandMonitorPower = 0xF170;

// Window procedure: called by the backend, on the program's thread, only while the program is
// inside a platform call (there is no message loop). Returns the message's result.
using WindowProcedure = LResult (*)(WindowHandle window, std::uint32_t message, WParam wparam,
                                    LParam lparam);

// Class styles.
inline constexpr std::uint32_t kClassStyleVerticalRedraw = 0x0001;
inline constexpr std::uint32_t kClassStyleHorizontalRedraw = 0x0002;

// Window styles.
inline constexpr std::uint32_t kStylePopup = 0x80000000u;
inline constexpr std::uint32_t kStyleVisible = 0x10000000u;
inline constexpr std::uint32_t kStyleOverlappedWindow =
    0x00CF0000u;  // caption, frame, sizing border, boxes

// Standard cursor identifiers (given with ModuleHandle::none).
inline constexpr std::uint32_t kCursorArrow = 32512;

// A window class. The program's classes have no background brush or menu and no icon of their own,
// so there are no fields for them: a backend uses none (the Win32 one gives every class the
// program's icon, win32_program_identity.h).
struct WindowClass {
    std::uint32_t style = 0;              // class styles above
    WindowProcedure procedure = nullptr;  // receives the messages of the class's windows
    std::int32_t class_extra = 0;         // extra bytes per class; 0 in this program
    std::int32_t window_extra = 0;        // extra bytes per window; 0 in this program
    ModuleHandle instance = ModuleHandle::none;
    CursorHandle cursor = CursorHandle::none;
    const char* class_name = nullptr;  // borrowed; copied by register_class
};

}  // namespace tessora::platform
