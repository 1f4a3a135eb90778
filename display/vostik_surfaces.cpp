// The windowed display's surfaces and the converter choice; see vostik_surfaces.h.
#include "display/vostik_surfaces.h"

namespace tessora {

namespace p = platform;

bool create_windowed_surfaces(VostikState& s) {
    p::DisplayDevice& device = *s.direct_draw;
    p::SurfaceDesc desc{};
    desc.size = p::kSurfaceDescSize;
    desc.flags = p::kDescCaps;
    desc.caps = p::kCapsPrimarySurface;
    if (p::failed(device.create_surface(desc, &s.primary))) return false;

    p::SurfaceDesc back{};
    back.size = p::kSurfaceDescSize;
    back.flags = p::kDescCaps | p::kDescHeight | p::kDescWidth;
    back.width = static_cast<std::uint32_t>(s.width);
    back.height = static_cast<std::uint32_t>(s.height);
    back.caps = p::kCapsOffscreenPlain;
    if (p::failed(device.create_surface(back, &s.back_surface))) return false;
    if (s.clipper == nullptr) {
        device.create_clipper(0, &s.clipper);
        if (s.clipper != nullptr) s.clipper->set_window(0, s.window);
    }
    if (s.clipper != nullptr) s.primary->set_clipper(s.clipper);
    return true;
}

bool choose_converter(VostikState& s) {
    s.converter = nullptr;
    s.pixel_format = p::PixelFormat{};
    s.pixel_format.size = p::kPixelFormatSize;
    s.primary->get_pixel_format(&s.pixel_format);
    if ((s.pixel_format.flags & p::kPixelFormatRgb) == 0) return false;
    s.converter = select_converter(s.pixel_format.rgb_bit_count, s.pixel_format.red_mask,
                                   s.pixel_format.green_mask, s.pixel_format.blue_mask);
    return s.converter != nullptr;
}

bool remake_windowed_surfaces(VostikState& s) {
    s.remake_surfaces = true;
    s.converter = nullptr;
    // The off-screen surface first: it is not attached to the primary. Releasing the primary
    // takes the clipper off it; the clipper stays bound to the window for the new one.
    if (s.back_surface != nullptr) {
        s.back_surface->release();
        s.back_surface = nullptr;
    }
    if (s.primary != nullptr) {
        s.primary->release();
        s.primary = nullptr;
    }
    if (!create_windowed_surfaces(s) || !choose_converter(s)) return false;
    s.remake_surfaces = false;
    return true;
}

}  // namespace tessora
