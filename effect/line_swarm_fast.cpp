// LineSwarm's mode-0 segment loop, tight: the same draws, lines and coordinates as update_bursting.
//
// Why it is exact, step by step against the straightforward loop (line_swarm_impl.h):
//   - Kicks happen only while burst > 0, and burst only falls inside the loop, so the kicked
//     segments are a prefix of the loop; that prefix (at most 15 segments in a run) takes the
//     straightforward steps unchanged, and the rest never kicks.
//   - The rest goes in batches: the segment kernel notes the lines of a batch and jitters its
//     segments, then the lines are drawn in the same order (segment_kernels.h says why the split
//     is exact, lcg_jump.h why the draws are the generator's, the kernels why their arithmetic is).
//   - Draw: update_bursting takes this loop only when the object is exactly a LineSwarm, whose
//     draw_line is rasterise_line; calling it directly is the call the table would make. A
//     segment with an endpoint outside the frame is skipped before the call, by the same test
//     the rasteriser starts with. Prefetching the ends of a line a few lines ahead is only a
//     hint to the cache.
#include <algorithm>
#include <cstddef>

#include "effect/line_swarm_impl.h"
#include "effect/segment_kernels.h"

namespace tessora {
namespace {

constexpr std::int32_t kSegmentBatch = 256;  // segments per batch: 4 KiB of noted lines
constexpr std::int32_t kLinePrefetch = 8;    // lines ahead whose end pixels are fetched early

}  // namespace

template <>
void BasicLineSwarm<LcgRandom>::update_bursting_fast(std::uint32_t* frame,
                                                     const std::uint32_t* source, VectorPath path) {
    std::int32_t i = count - 1;
    for (; i >= 0 && burst > 0; --i) {  // the kicked prefix, straightforward
        Segment& s = segments[i];
        kick(s);
        draw_segment(s, frame, source);
        jitter(s);
    }

    const PrepareSegments prepare = prepare_segments_for(path);
    SegmentBatch batch{};
    batch.segments = segments;
    batch.columns = width > 0 ? static_cast<std::uint32_t>(width) : 0u;
    batch.rows = height > 0 ? static_cast<std::uint32_t>(height) : 0u;
    LineEnds lines[kSegmentBatch];
    std::uint32_t state = draws_.state();
    for (; i >= 0; i -= batch.count) {
        batch.top = i;
        batch.count = std::min(i + 1, kSegmentBatch);
        const std::int32_t drawn = prepare(batch, state, lines);
        for (std::int32_t k = 0; k < drawn; ++k) {
#if defined(__GNUC__)
            if (k + kLinePrefetch < drawn) {  // a hint only: the ends of a later line
                const LineEnds& later = lines[k + kLinePrefetch];
                const ptrdiff_t start = static_cast<ptrdiff_t>(later.y1) * width + later.x1;
                __builtin_prefetch(frame + start, 1);
                __builtin_prefetch(source + start, 0);
                __builtin_prefetch(frame + static_cast<ptrdiff_t>(later.y2) * width + later.x2, 1);
            }
#endif
            const LineEnds& line = lines[k];
            rasterise_line(line.x1, line.y1, line.x2, line.y2, width, height, frame, source);
        }
    }
    draws_.set_state(state);
    burst_test();
}

}  // namespace tessora
