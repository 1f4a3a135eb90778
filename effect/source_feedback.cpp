// Feedback of the frame into the source layer: the flash and the letterbox bars.
#include "effect/source_feedback.h"

namespace tessora {
namespace {

void write_band(std::uint32_t* source, const std::uint32_t* frame, std::int32_t first, bool on,
                std::uint32_t factor) {
    for (std::int32_t k = first; k < first + kBarPixels; ++k) {
        source[k] = on ? frame[k] * factor : 0u;
    }
}

}  // namespace

void flash_source(std::uint32_t* source, const std::uint32_t* frame) {
    for (std::int32_t k = 0; k < kFramePixels; ++k) {
        source[k] = frame[k] << 16;
    }
}

void update_letterbox_bars(std::uint32_t* source, const std::uint32_t* frame,
                           std::int32_t elapsed_ms, bool top_bar, bool bottom_bar) {
    const std::int32_t m = elapsed_ms % 32 + 1;  // C++ remainder truncates toward zero
    // a negative m multiplies modulo 2^32
    const std::uint32_t factor = static_cast<std::uint32_t>(m);
    write_band(source, frame, 0, top_bar, factor);
    write_band(source, frame, kBottomBarFirst, bottom_bar, factor);
}

}  // namespace tessora
