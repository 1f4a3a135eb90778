// The row-at-a-time blur passes (see blur_passes_fast.h and, for why they are exact,
// pixel_kernels_body.h).
#include "effect/blur_passes_fast.h"

#include <cmath>
#include <cstddef>

#include "effect/pixel_kernels.h"

namespace tessora {

// "b < t" for the unsigned 32-bit b and the double t, as an integer bound. The b that pass are
// exactly 0 .. n - 1 with n = ceil(t) for 0 < t <= 2^32 - 1 (for an integer b, b < t if and only
// if b < ceil(t)); none for t <= 0 or NaN; all 2^32 of them for t > 2^32 - 1 (infinity too).
void set_blur_threshold(BlurJob& job, double t) {
    if (!(t > 0.0)) {
        job.never_below = true;
        job.max_below = 0u;
    } else if (t > 4294967295.0) {
        job.never_below = false;
        job.max_below = 0xFFFFFFFFu;
    } else {
        job.never_below = false;
        job.max_below = static_cast<std::uint32_t>(std::ceil(t) - 1.0);  // ceil(t) in 1 .. 2^32 - 1
    }
}

namespace {

// The traversal and cursor of the straightforward walk; the rows themselves go to the kernels.
void run(VectorPath path, BlurJob job, std::int32_t width, std::int32_t height,
         std::uint32_t*& cursor) {
    if (static_cast<std::int64_t>(height) - 1 <= 1 || static_cast<std::int64_t>(width) - 1 <= 1) {
        return;
    }
    job.width = width;
    job.height = height;
    job.first_row = 1;
    job.end_row = height - 1;
    pixel_kernels(path).blur_rows(job);
    // The straightforward walk leaves the cursor on the last pixel it rewrote.
    cursor = job.frame + (static_cast<ptrdiff_t>(height) - 2) * width + (width - 2);
}

BlurJob job_for(std::uint32_t* frame, const std::uint32_t* source, BlurRule rule) {
    BlurJob job{};
    job.frame = frame;
    job.source = source;
    job.rule = rule;
    return job;
}

}  // namespace

void blur_feedback_pass_on(VectorPath path, std::uint32_t* frame, const std::uint32_t* source,
                           std::int32_t width, std::int32_t height, float factor,
                           std::uint32_t*& cursor) {
    BlurJob job = job_for(frame, source, BlurRule::feedback);
    set_blur_threshold(job,
                       static_cast<double>(factor) * 255.0);  // the same T as blur_feedback_pass
    run(path, job, width, height, cursor);
}

void blur_overlay_pass_on(VectorPath path, std::uint32_t* frame, const std::uint32_t* source,
                          std::int32_t width, std::int32_t height, float factor,
                          std::uint32_t*& cursor) {
    BlurJob job = job_for(frame, source, BlurRule::overlay);
    set_blur_threshold(job,
                       static_cast<double>(factor) * 112.0);  // the same T as blur_overlay_pass
    run(path, job, width, height, cursor);
}

void blur_accumulate_pass_on(VectorPath path, std::uint32_t* frame, const std::uint32_t* source,
                             std::int32_t width, std::int32_t height, std::uint32_t*& cursor) {
    BlurJob job = job_for(frame, source, BlurRule::accumulate);
    job.never_below = false;
    job.max_below = 111u;  // b < 112
    run(path, job, width, height, cursor);
}

void blur_feedback_pass_fast(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                             std::int32_t height, float factor, std::uint32_t*& cursor) {
    blur_feedback_pass_on(best_vector_path(), frame, source, width, height, factor, cursor);
}

void blur_overlay_pass_fast(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                            std::int32_t height, float factor, std::uint32_t*& cursor) {
    blur_overlay_pass_on(best_vector_path(), frame, source, width, height, factor, cursor);
}

void blur_accumulate_pass_fast(std::uint32_t* frame, const std::uint32_t* source,
                               std::int32_t width, std::int32_t height, std::uint32_t*& cursor) {
    blur_accumulate_pass_on(best_vector_path(), frame, source, width, height, cursor);
}

}  // namespace tessora
