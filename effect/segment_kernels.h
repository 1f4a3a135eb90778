// The two halves of LineSwarm's tight mode-0 loop over a batch of unkicked segments; used by
// line_swarm_fast.cpp, and by tests that hold the vector version to the portable one.
//
// The straightforward loop takes each segment in turn: draw it, then jitter it with four draws.
// The jitter of a segment changes only that segment, and drawing reads only the frame, the
// source and the segment's coordinates before its jitter, so a batch can be split into: first
// note, for every segment of the batch in loop order, the truncated ends of those inside the
// frame and jitter them all (this header), then draw the noted lines in the same order (the
// caller). Declares no inline function: the AVX2 version lives in a unit compiled for AVX2 (the
// WebAssembly one, segment_kernels_simd128.cpp, in the page's build only).
#pragma once

#include <cstdint>

#include "effect/cpu_features.h"
#include "effect/segment.h"

namespace tessora {

// The truncated ends of a segment that lies inside the frame: a line for the rasteriser.
struct LineEnds {
    std::int32_t x1, y1, x2, y2;
};

// Segments segments[top], segments[top - 1], ..., segments[top - count + 1], in this (loop) order.
struct SegmentBatch {
    Segment* segments;      // the swarm's array
    std::int32_t top;       // index of the first segment of the batch
    std::int32_t count;     // segments in the batch, 1 or more; top - count + 1 >= 0
    std::uint32_t columns;  // frame width in pixels, 0 for a width of 0 or less
    std::uint32_t rows;     // frame height likewise
};

// For each segment of `batch` in loop order: when trunc_to_int32 of all four coordinates lies
// inside the frame, appends them to `lines` (which holds room for batch.count entries); then
// jitters the segment exactly as BasicLineSwarm::jitter does, with the next four draws of the
// LcgRandom whose state is `state` (advanced by 4 x count draws). Returns the lines appended.
using PrepareSegments = std::int32_t (*)(const SegmentBatch& batch, std::uint32_t& state,
                                         LineEnds* lines);

std::int32_t prepare_segments_portable(const SegmentBatch& batch, std::uint32_t& state,
                                       LineEnds* lines);

// The kernel of `path`: the AVX2 one for avx2 and avx512, the SIMD128 one for simd128, the portable
// one for portable and sse2 (and for a path this build or processor lacks).
PrepareSegments prepare_segments_for(VectorPath path);

}  // namespace tessora
