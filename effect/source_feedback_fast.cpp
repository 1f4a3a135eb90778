// The vector flash and letterbox bars (see source_feedback_fast.h).
#include "effect/source_feedback_fast.h"

#include <algorithm>

#include "effect/pixel_kernels.h"
#include "effect/source_feedback.h"

namespace tessora {
namespace {

// m = (elapsed rem 32) + 1, as update_letterbox_bars computes it; a negative m wraps modulo 2^32.
std::uint32_t bars_factor(std::int32_t elapsed_ms) {
    return static_cast<std::uint32_t>(elapsed_ms % 32 + 1);
}

// `count` words of a band from `first`: frame * factor where the band is on, zeros where it is off.
void write_band(const PixelKernels& kernels, std::uint32_t* source, const std::uint32_t* frame,
                std::int32_t first, std::int32_t count, bool on, std::uint32_t factor) {
    if (on) {
        kernels.scale_copy(source + first, frame + first, count, factor);
    } else {
        std::fill_n(source + first, count, 0u);
    }
}

// The final value of source row y after the flash (if any) and the bars, from the final frame.
void feed_source_row(const PixelKernels& kernels, std::uint32_t* source, const std::uint32_t* frame,
                     std::int32_t y, const SourceFeedbackStep& step, std::uint32_t factor) {
    const std::int32_t first = y * kFrameWidth;
    if (y < kBarRows) {
        write_band(kernels, source, frame, first, kFrameWidth, step.top_bar, factor);
    } else if (first >= kBottomBarFirst) {
        write_band(kernels, source, frame, first, kFrameWidth, step.bottom_bar, factor);
    } else if (step.flash) {
        kernels.shift_copy(source + first, frame + first, kFrameWidth);
    }
}

constexpr std::int32_t kSweepRows =
    4;  // rows blurred before their source rows are fed (20 KiB of both layers)

}  // namespace

void flash_source_on(VectorPath path, std::uint32_t* source, const std::uint32_t* frame) {
    pixel_kernels(path).shift_copy(source, frame, kFramePixels);
}

void update_letterbox_bars_on(VectorPath path, std::uint32_t* source, const std::uint32_t* frame,
                              std::int32_t elapsed_ms, bool top_bar, bool bottom_bar) {
    const std::uint32_t factor = bars_factor(elapsed_ms);
    const PixelKernels& kernels = pixel_kernels(path);
    write_band(kernels, source, frame, 0, kBarPixels, top_bar, factor);
    write_band(kernels, source, frame, kBottomBarFirst, kBarPixels, bottom_bar, factor);
}

void blur_feedback_then_feed_source_on(VectorPath path, std::uint32_t* frame, std::uint32_t* source,
                                       std::uint32_t*& cursor, const SourceFeedbackStep& step) {
    const PixelKernels& kernels = pixel_kernels(path);
    const std::uint32_t factor = bars_factor(step.elapsed_ms);
    BlurJob job{};
    job.frame = frame;
    job.source = source;
    job.width = kFrameWidth;
    job.height = kFrameHeight;
    job.rule = BlurRule::feedback;
    set_blur_threshold(job, static_cast<double>(1.0f) * 255.0);  // update's blur_feedback(..., 1.0)

    feed_source_row(kernels, source, frame, 0, step, factor);  // frame row 0 is never rewritten
    for (std::int32_t first = 1; first < kFrameHeight - 1; first += kSweepRows) {
        const std::int32_t end = std::min(first + kSweepRows, kFrameHeight - 1);
        job.first_row = first;
        job.end_row = end;
        kernels.blur_rows(job);
        for (std::int32_t y = first; y < end; ++y) {
            feed_source_row(kernels, source, frame, y, step, factor);
        }
    }
    feed_source_row(kernels, source, frame, kFrameHeight - 1, step, factor);
    cursor = frame + (kFrameHeight - 2) * kFrameWidth + (kFrameWidth - 2);  // as the blur leaves it
}

void flash_source_fast(std::uint32_t* source, const std::uint32_t* frame) {
    flash_source_on(best_vector_path(), source, frame);
}

void update_letterbox_bars_fast(std::uint32_t* source, const std::uint32_t* frame,
                                std::int32_t elapsed_ms, bool top_bar, bool bottom_bar) {
    update_letterbox_bars_on(best_vector_path(), source, frame, elapsed_ms, top_bar, bottom_bar);
}

void blur_feedback_then_feed_source(std::uint32_t* frame, std::uint32_t* source,
                                    std::uint32_t*& cursor, const SourceFeedbackStep& step) {
    blur_feedback_then_feed_source_on(best_vector_path(), frame, source, cursor, step);
}

}  // namespace tessora
