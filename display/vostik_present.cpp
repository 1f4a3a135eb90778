// vostik_present and the show step: converts the frame row by row into the back surface, then flips
// or blits it.
#include "port/vostik.h"
#include "display/vostik_state.h"
#include "display/vostik_surfaces.h"

namespace tessora {

namespace p = platform;

void vostik_show(p::WindowHandle window) {
    VostikState& s = vostik_state();
    if (s.system == nullptr || s.primary == nullptr) return;
    if (s.fullscreen) {
        s.primary->flip(nullptr, p::kFlipWait);
        return;
    }
    if (s.back_surface == nullptr) return;
    p::Point corner{0, 0};
    s.system->client_to_screen(window, &corner);
    p::Rect dest;
    s.system->get_client_rect(window, &dest);
    p::offset_rect(&dest, corner.x, corner.y);
    p::Rect source;
    p::set_rect(&source, 0, 0, s.width, s.height);
    const p::Result shown = s.primary->blit(&dest, s.back_surface, &source, p::kBlitWait);
    if (shown == p::kErrorWrongMode && s.converter != nullptr) s.remake_surfaces = true;
}

namespace {

// Restores a lost surface; windowed, a restore that reports the desktop's new mode asks for new
// surfaces.
void restore(VostikState& s, p::Surface& surface) {
    if (surface.restore() == p::kErrorWrongMode && !s.fullscreen) s.remake_surfaces = true;
}

// Converts and shows the frame, or drops it.
void convert_and_show(VostikState& s, const std::uint32_t* frame) {
    // Only after a successful open (the converter is chosen last).
    if (s.converter == nullptr) return;
    // Full-screen and inactive: drop the frame.
    if (s.active == 0 && s.fullscreen) return;

    // Lost surfaces are restored once per call, before the lock.
    if (s.primary->is_lost() != 0) restore(s, *s.primary);
    if (!s.fullscreen && s.back_surface->is_lost() != 0) restore(s, *s.back_surface);
    if (s.remake_surfaces) return;  // the surfaces are of a mode the desktop no longer has

    p::SurfaceDesc desc{};
    desc.size = p::kSurfaceDescSize;
    if (p::failed(s.back_surface->lock(nullptr, &desc, p::kLockWait)) || desc.surface == nullptr)
        return;  // dropped
    auto* row = static_cast<unsigned char*>(desc.surface);
    for (std::int32_t y = 0; y < s.height; ++y, row += desc.pitch, frame += s.width) {
        s.converter(row, frame, s.width);
    }
    s.back_surface->unlock(desc.surface);

    vostik_show(s.window);
}

// Windowed, when the desktop's mode has changed (a restore or the blit says so), the surfaces are
// made anew for its format and the frame is converted and shown once more; surfaces that cannot be
// made yet drop the frame and are tried again with the next one.
void show_frame(VostikState& s, const std::uint32_t* frame) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (s.remake_surfaces && !remake_windowed_surfaces(s)) return;
        convert_and_show(s, frame);
        if (!s.remake_surfaces) return;
    }
}

}  // namespace

void vostik_present(const std::uint32_t* frame) {
    VostikState& s = vostik_state();
    show_frame(s, frame);
    // Shown or dropped, every frame takes its frame time: a pass that shows nothing must not spin.
    if (s.system != nullptr) s.system->pace_frame();
}

}  // namespace tessora
