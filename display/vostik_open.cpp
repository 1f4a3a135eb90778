// vostik_open over DirectDraw: display system, window class and window, display mode, surfaces,
// pixel-format test and converter choice.
#include <cstring>

#include "port/vostik.h"
#include "display/vostik_window_proc.h"
#include "display/vostik_state.h"
#include "display/vostik_surfaces.h"

namespace tessora {

namespace p = platform;

namespace {

constexpr const char* kClassName = "vostik";
constexpr const char* kLibraryName = "ddraw.dll";
constexpr const char* kCreateFunctionName = "DirectDrawCreate";
constexpr std::uint32_t kFullscreenStyle = p::kStylePopup | p::kStyleVisible;
constexpr std::uint32_t kWindowedStyle = p::kStyleOverlappedWindow | p::kStyleVisible;
// Display depths tried in full-screen mode, in this order; no other.
constexpr std::uint32_t kDepths[] = {32, 24, 16};

// Clears both buffers of the flip chain: five steps, run twice, so that the chain ends in its first
// arrangement. Results are not tested, but nothing is written without a locked surface.
void clear_flip_chain(VostikState& s) {
    for (int pass = 0; pass < 2; ++pass) {
        s.primary->restore();
        p::SurfaceDesc desc{};
        desc.size = p::kSurfaceDescSize;
        const bool locked = !p::failed(s.back_surface->lock(nullptr, &desc, p::kLockWait)) &&
                            desc.surface != nullptr;
        if (locked) {
            const std::size_t row_bytes =
                static_cast<std::size_t>(s.width) * ((desc.pixel_format.rgb_bit_count + 7) / 8);
            auto* row = static_cast<unsigned char*>(desc.surface);
            for (std::int32_t y = 0; y < s.height; ++y, row += desc.pitch)
                std::memset(row, 0, row_bytes);
            s.back_surface->unlock(desc.surface);
        }
        s.primary->flip(nullptr, p::kFlipWait);
    }
}

// The display system, its entry point and the device; false when any cannot be had.
bool open_display_system(p::WindowSystem& ws, VostikState& s) {
    s.ddraw_library = ws.load_library(kLibraryName);
    if (s.ddraw_library == p::LibraryHandle::none) return false;
    const p::DisplayCreateFunction create = ws.find_function(s.ddraw_library, kCreateFunctionName);
    if (create == nullptr) return false;
    return !p::failed(create(nullptr, &s.direct_draw, nullptr)) && s.direct_draw != nullptr;
}

// The window class, then the window, brought to the front: full-screen a bare popup of the
// display's size, windowed an overlapped window whose client area has that size.
void open_window(p::WindowSystem& ws, VostikState& s, const char* title) {
    p::Rect rect{0, 0, s.width, s.height};
    std::uint32_t style = kFullscreenStyle;
    if (!s.fullscreen) {
        ws.adjust_window_rect(&rect, p::kStyleOverlappedWindow, false);
        style = kWindowedStyle;
    }

    p::WindowClass window_class;
    window_class.style = p::kClassStyleHorizontalRedraw | p::kClassStyleVerticalRedraw;
    window_class.procedure = &vostik_window_proc;
    window_class.instance = p::ModuleHandle::none;
    window_class.cursor = ws.load_cursor(p::ModuleHandle::none, p::kCursorArrow);
    window_class.class_name = kClassName;
    s.class_registered = ws.register_class(window_class) != 0;

    s.window = ws.create_window(0, kClassName, title, style, 0, 0, rect.right - rect.left,
                                rect.bottom - rect.top, p::WindowHandle::none, s.instance, nullptr);
    ws.set_foreground_window(s.window);
}

// Full-screen: the display mode at the first of kDepths the device takes; false when none.
bool set_display_mode(p::DisplayDevice& device, const VostikState& s) {
    for (const std::uint32_t depth : kDepths) {
        if (!p::failed(device.set_display_mode(static_cast<std::uint32_t>(s.width),
                                               static_cast<std::uint32_t>(s.height), depth)))
            return true;
    }
    return false;
}

// Full-screen: the primary surface, a flip chain with one back buffer in video memory, and that
// back buffer, cleared; the cursor hidden.
bool create_fullscreen_surfaces(p::WindowSystem& ws, p::DisplayDevice& device, VostikState& s) {
    p::SurfaceDesc desc{};
    desc.size = p::kSurfaceDescSize;
    desc.flags = p::kDescCaps | p::kDescBackBufferCount;
    desc.caps = p::kCapsPrimarySurface | p::kCapsFlip | p::kCapsComplex | p::kCapsVideoMemory;
    desc.back_buffer_count = 1;
    ws.show_cursor(false);
    if (p::failed(device.create_surface(desc, &s.primary))) return false;
    if (p::failed(s.primary->get_attached_surface(p::kCapsBackBuffer, &s.back_surface)))
        return false;
    clear_flip_chain(s);
    return true;
}

}  // namespace

// In order: the program's module and the arguments, the display system, the window, the display
// mode (full-screen), the cooperative level, the surfaces (full-screen a flip chain, windowed an
// off-screen surface with a clipper: display/vostik_surfaces.h), the converter for the pixel
// format (direct colour of a bit count that has one). Each step stops the opening when it fails.
std::int32_t vostik_open(const char* title, std::int32_t width, std::int32_t height,
                         std::int32_t fullscreen) {
    VostikState& s = vostik_state();
    s.system = p::installed_window_system();
    if (s.system == nullptr)
        return 0;  // no window system: as if the display system could not be loaded
    p::WindowSystem& ws = *s.system;

    s.instance = ws.module_handle(nullptr);
    s.fullscreen = fullscreen;
    s.width = width;
    s.height = height;

    if (!open_display_system(ws, s)) return 0;
    p::DisplayDevice& device = *s.direct_draw;
    open_window(ws, s, title);
    if (fullscreen && !set_display_mode(device, s)) return 0;

    const std::uint32_t level =
        fullscreen ? p::kCooperativeFullscreen | p::kCooperativeExclusive : p::kCooperativeNormal;
    if (p::failed(device.set_cooperative_level(s.window, level))) return 0;

    const bool surfaces =
        fullscreen ? create_fullscreen_surfaces(ws, device, s) : create_windowed_surfaces(s);
    if (!surfaces || !choose_converter(s)) return 0;

    s.active = 1;
    return 1;
}

}  // namespace tessora
