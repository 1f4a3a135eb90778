// vostik_present and the show step: converts the frame row by row into the back surface, then flips or blits it.
#include "display/vostik.h"
#include "display/vostik_state.h"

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
    s.primary->blit(&dest, s.back_surface, &source, p::kBlitWait);
}

namespace {

// Converts and shows the frame, or drops it.
void show_frame(VostikState& s, const std::uint32_t* frame) {
    // Only after a successful open (the converter is chosen last).
    if (s.converter == nullptr) return;
    // Full-screen and inactive: drop the frame.
    if (s.active == 0 && s.fullscreen) return;

    // Lost surfaces are restored once per call, before the lock.
    if (s.primary->is_lost() != 0) s.primary->restore();
    if (!s.fullscreen && s.back_surface->is_lost() != 0) s.back_surface->restore();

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

}  // namespace

void vostik_present(const std::uint32_t* frame) {
    VostikState& s = vostik_state();
    show_frame(s, frame);
    // Shown or dropped, every frame takes its frame time: a pass that shows nothing must not spin.
    if (s.system != nullptr) s.system->pace_frame();
}

}  // namespace tessora
