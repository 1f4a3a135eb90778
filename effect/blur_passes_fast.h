// The three blur passes of blur_passes.h, computed a row at a time with vector instructions;
// called by LineSwarm's blur operations, and by tests and benchmarks against the straightforward
// ones.
//
// Each gives, word for word, the frame and the cursor that the straightforward pass of the same
// name gives (pixel_kernels_body.h explains why), on every path and for every factor (negative,
// NaN, infinite and huge ones included). Extra limitation: frame and source must not overlap
// (the straightforward passes would also accept source == frame, which no caller does).
// Buffers are borrowed, as for the straightforward passes; nothing is allocated.
#pragma once

#include <cstdint>

#include "effect/cpu_features.h"

namespace tessora {

// On the widest path this processor has (best_vector_path()).
void blur_feedback_pass_fast(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                             std::int32_t height, float factor, std::uint32_t*& cursor);
void blur_overlay_pass_fast(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                            std::int32_t height, float factor, std::uint32_t*& cursor);
void blur_accumulate_pass_fast(std::uint32_t* frame, const std::uint32_t* source,
                               std::int32_t width, std::int32_t height, std::uint32_t*& cursor);

// The same on a chosen path, which must be supported (vector_path_supported); for tests and
// benchmarks.
void blur_feedback_pass_on(VectorPath path, std::uint32_t* frame, const std::uint32_t* source,
                           std::int32_t width, std::int32_t height, float factor,
                           std::uint32_t*& cursor);
void blur_overlay_pass_on(VectorPath path, std::uint32_t* frame, const std::uint32_t* source,
                          std::int32_t width, std::int32_t height, float factor,
                          std::uint32_t*& cursor);
void blur_accumulate_pass_on(VectorPath path, std::uint32_t* frame, const std::uint32_t* source,
                             std::int32_t width, std::int32_t height, std::uint32_t*& cursor);

}  // namespace tessora
