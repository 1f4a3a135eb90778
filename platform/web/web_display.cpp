// vostik_open, vostik_present and vostik_close on the page's canvas; see web_display.h.
#include "platform/web/web_display.h"

#include <array>

#include "port/vostik.h"
#include "base/intro_sizes.h"
#include "platform/web/web_page.h"

namespace tessora {

namespace platform {

const std::uint8_t* canvas_pixels(const std::uint32_t* frame) {
    // Little-endian words 0xAABBGGRR. Static: nothing is allocated per frame.
    static std::array<std::uint32_t, kFramePixels> rgba;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const std::uint32_t v = frame[i];
        rgba[i] = 0xFF000000u | (v & 0xFFu) << 16 | (v & 0xFF00u) | (v >> 16 & 0xFFu);
    }
    return reinterpret_cast<const std::uint8_t*>(rgba.data());
}

const PassTiming*& pass_timing() {
    static const PassTiming* timing = nullptr;
    return timing;
}

void time_passes_with(const PassTiming* timing) {
    pass_timing() = timing;
}

void show_frame_on_stage(const std::uint32_t* frame) {
    tessora_page_present(canvas_pixels(frame), kFrameWidth, kFrameHeight);
}

}  // namespace platform

std::int32_t vostik_open(const char*, std::int32_t width, std::int32_t height, std::int32_t) {
    // The stage is the page's: full-screen or not was settled by the launcher's click.
    if (width != kFrameWidth || height != kFrameHeight) return 0;
    tessora_page_show_stage();
    return 1;
}

void vostik_present(const std::uint32_t* frame) {
    if (const platform::PassTiming* timing = platform::pass_timing(); timing != nullptr) {
        tessora_page_pass_drawn(timing->elapsed_ms(), static_cast<double>(timing->heard_frame()),
                                reinterpret_cast<const std::uint8_t*>(frame),
                                kFramePixels * static_cast<int>(sizeof(std::uint32_t)));
    }
    platform::show_frame_on_stage(frame);
}

void vostik_close() {
    tessora_page_hide_stage();
}

}  // namespace tessora
