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

}  // namespace

std::int32_t vostik_open(const char* title, std::int32_t width, std::int32_t height,
                         std::int32_t fullscreen) {
    VostikState& s = vostik_state();
    s.system = p::installed_window_system();
    if (s.system == nullptr)
        return 0;  // no window system: as if the display system could not be loaded
    p::WindowSystem& ws = *s.system;

    // 1. The program's module and the arguments.
    s.instance = ws.module_handle(nullptr);
    s.fullscreen = fullscreen;
    s.width = width;
    s.height = height;

    // 2-4. The display system, its entry point, the device.
    s.ddraw_library = ws.load_library(kLibraryName);
    if (s.ddraw_library == p::LibraryHandle::none) return 0;
    const p::DisplayCreateFunction create = ws.find_function(s.ddraw_library, kCreateFunctionName);
    if (create == nullptr) return 0;
    if (p::failed(create(nullptr, &s.direct_draw, nullptr)) || s.direct_draw == nullptr) return 0;
    p::DisplayDevice& device = *s.direct_draw;

    // 5. The window's outer rectangle and style.
    p::Rect rect{0, 0, width, height};
    std::uint32_t style = kFullscreenStyle;
    if (!fullscreen) {
        ws.adjust_window_rect(&rect, p::kStyleOverlappedWindow, false);
        style = kWindowedStyle;
    }

    // 6. The window class.
    p::WindowClass window_class;
    window_class.style = p::kClassStyleHorizontalRedraw | p::kClassStyleVerticalRedraw;
    window_class.procedure = &vostik_window_proc;
    window_class.instance = p::ModuleHandle::none;
    window_class.cursor = ws.load_cursor(p::ModuleHandle::none, p::kCursorArrow);
    window_class.class_name = kClassName;
    s.class_registered = ws.register_class(window_class) != 0;

    // 7-8. The window, brought to the front.
    s.window = ws.create_window(0, kClassName, title, style, 0, 0, rect.right - rect.left,
                                rect.bottom - rect.top, p::WindowHandle::none, s.instance, nullptr);
    ws.set_foreground_window(s.window);

    // 9. Full-screen: the display mode, 32 then 24 then 16 bits.
    if (fullscreen) {
        bool mode_set = false;
        for (const std::uint32_t depth : kDepths) {
            if (!p::failed(device.set_display_mode(static_cast<std::uint32_t>(width),
                                                   static_cast<std::uint32_t>(height), depth))) {
                mode_set = true;
                break;
            }
        }
        if (!mode_set) return 0;
    }

    // 10. The cooperative level.
    const std::uint32_t level =
        fullscreen ? p::kCooperativeFullscreen | p::kCooperativeExclusive : p::kCooperativeNormal;
    if (p::failed(device.set_cooperative_level(s.window, level))) return 0;

    // 11-12. The primary surface (full-screen: a flip chain with one back buffer in video memory).
    // 13. The back surface: the chain's back buffer, cleared; or an off-screen surface with a
    // clipper (display/vostik_surfaces.h).
    if (fullscreen) {
        p::SurfaceDesc desc{};
        desc.size = p::kSurfaceDescSize;
        desc.flags = p::kDescCaps | p::kDescBackBufferCount;
        desc.caps = p::kCapsPrimarySurface | p::kCapsFlip | p::kCapsComplex | p::kCapsVideoMemory;
        desc.back_buffer_count = 1;
        ws.show_cursor(false);
        if (p::failed(device.create_surface(desc, &s.primary))) return 0;
        if (p::failed(s.primary->get_attached_surface(p::kCapsBackBuffer, &s.back_surface)))
            return 0;
        clear_flip_chain(s);
    } else if (!create_windowed_surfaces(s)) {
        return 0;
    }

    // 14-15. The pixel format must describe direct colour with a converter for its bit count.
    if (!choose_converter(s)) return 0;

    // 16. Ready.
    s.active = 1;
    return 1;
}

}  // namespace tessora
