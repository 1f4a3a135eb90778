// Window-side types of the platform layer (handles, rectangles, messages, styles); used by vostik
// and every backend.
//
// The numeric values of the constants are those of the desktop window system the library was first
// written for, so that a backend over that system can pass them straight through. Other backends
// (SDL2, scripted) interpret them as documented in their own headers.
#pragma once

#include <cstdint>

namespace tessora::platform {

// Result of a platform call, modelled on HRESULT: below zero is a failure, zero or above a success.
using Result = std::int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kErrorNotImplemented =
    static_cast<Result>(0x80004001u);  // operation not offered here
inline constexpr Result kErrorFailed = static_cast<Result>(0x80004005u);  // generic failure
inline constexpr Result kErrorOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kErrorInvalidParams = static_cast<Result>(0x80070057u);
inline constexpr Result kErrorNoAggregation =
    static_cast<Result>(0x80040110u);  // an outer object was given
inline constexpr Result kErrorInvalidMode =
    static_cast<Result>(0x88760078u);  // display mode not offered
inline constexpr Result kErrorNoExclusiveMode =
    static_cast<Result>(0x887600E1u);  // needs the exclusive level
inline constexpr Result kErrorSurfaceLost =
    static_cast<Result>(0x887601C2u);  // surface memory is gone
inline constexpr Result kErrorWrongMode =
    static_cast<Result>(0x8876024Bu);  // made for a display mode that is no longer the desktop's

inline bool failed(Result result) {
    return result < 0;
}

// Opaque handles. Zero is "none"; backends map other values onto their own objects.
enum class ModuleHandle : std::uintptr_t { none = 0 };
enum class LibraryHandle : std::uintptr_t { none = 0 };
enum class WindowHandle : std::uintptr_t { none = 0 };
enum class CursorHandle : std::uintptr_t { none = 0 };

// Rectangle in pixels; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Point in pixels.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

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

// Window messages and their parameters.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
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
