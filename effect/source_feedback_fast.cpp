// The vector flash and letterbox bars (see source_feedback_fast.h).
#include "effect/source_feedback_fast.h"

#include <algorithm>

#include "effect/pixel_kernels.h"
#include "effect/source_feedback.h"

namespace tessora {
namespace {

void write_band(const PixelKernels& kernels, uint32_t* source, const uint32_t* frame, int32_t first,
                bool on, uint32_t factor) {
    if (on) {
        kernels.scale_copy(source + first, frame + first, bar_pixels, factor);
    } else {
        std::fill_n(source + first, bar_pixels, 0u);
    }
}

}  // namespace

void flash_source_on(VectorPath path, uint32_t* source, const uint32_t* frame) {
    pixel_kernels(path).shift_copy(source, frame, layer_pixels);
}

void update_letterbox_bars_on(VectorPath path, uint32_t* source, const uint32_t* frame,
                              int32_t elapsed_ms, bool top_bar, bool bottom_bar) {
    const uint32_t factor = static_cast<uint32_t>(elapsed_ms % 32 + 1);  // as update_letterbox_bars
    const PixelKernels& kernels = pixel_kernels(path);
    write_band(kernels, source, frame, 0, top_bar, factor);
    write_band(kernels, source, frame, bottom_bar_first, bottom_bar, factor);
}

void flash_source_fast(uint32_t* source, const uint32_t* frame) {
    flash_source_on(best_vector_path(), source, frame);
}

void update_letterbox_bars_fast(uint32_t* source, const uint32_t* frame, int32_t elapsed_ms,
                                bool top_bar, bool bottom_bar) {
    update_letterbox_bars_on(best_vector_path(), source, frame, elapsed_ms, top_bar, bottom_bar);
}

}  // namespace tessora
