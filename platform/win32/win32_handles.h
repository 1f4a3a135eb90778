// Conversions between the platform layer's handles and rectangles and the Win32 ones; used by the
// Win32 backend files only.
//
// The platform layer's handles carry the Win32 handle's value unchanged, so each conversion is a
// cast.
#pragma once

#include <windows.h>

#include <cstdint>

#include "display/window_system_types.h"

namespace tessora::platform {

inline HWND to_hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}
inline WindowHandle to_window_handle(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}
inline HMODULE to_hmodule(ModuleHandle module) {
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(module));
}
inline HMODULE to_hmodule(LibraryHandle library) {
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(library));
}
inline ModuleHandle to_module_handle(HMODULE module) {
    return static_cast<ModuleHandle>(reinterpret_cast<std::uintptr_t>(module));
}
inline RECT to_rect(const Rect& rect) {
    return RECT{rect.left, rect.top, rect.right, rect.bottom};
}
inline Rect from_rect(const RECT& rect) {
    return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace tessora::platform
