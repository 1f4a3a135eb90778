// Feedback of the frame into the source layer: the flash and the letterbox bars.
#include "effect/source_feedback.h"

namespace tessora {
namespace {

void write_band(uint32_t* source, const uint32_t* frame, int32_t first, bool on, uint32_t factor) {
    for (int32_t k = first; k < first + bar_pixels; ++k) {
        source[k] = on ? frame[k] * factor : 0u;
    }
}

}  // namespace

void flash_source(uint32_t* source, const uint32_t* frame) {
    for (int32_t k = 0; k < kFramePixels; ++k) {
        source[k] = frame[k] << 16;
    }
}

void update_letterbox_bars(uint32_t* source, const uint32_t* frame, int32_t elapsed_ms,
                           bool top_bar, bool bottom_bar) {
    const int32_t m = elapsed_ms % 32 + 1;             // C++ remainder truncates toward zero
    const uint32_t factor = static_cast<uint32_t>(m);  // a negative m multiplies modulo 2^32
    write_band(source, frame, 0, top_bar, factor);
    write_band(source, frame, bottom_bar_first, bottom_bar, factor);
}

}  // namespace tessora
