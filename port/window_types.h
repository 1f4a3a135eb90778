// Window-side types every platform's desktop shares (handles, rectangles, message parameters); used
// by desktop.h, the dialog manager and their backends.
//
// The handles and parameters are as wide as those of the Win32 window system, so that its backend
// passes them straight through. Other backends (SDL2, the page, scripted) give them their own
// meaning, documented in their headers.
#pragma once

#include <cstdint>

namespace tessora::platform {

// Opaque handles. Zero is "none"; backends map other values onto their own objects.
enum class ModuleHandle : std::uintptr_t { none = 0 };
enum class WindowHandle : std::uintptr_t { none = 0 };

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

// Parameters of window and dialog messages.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;

}  // namespace tessora::platform
