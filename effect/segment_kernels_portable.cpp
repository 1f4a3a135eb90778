// The portable segment kernel (plain C++, the x86 packed truncation where SSE2 is there) and the
// choice of kernel; see segment_kernels.h and, for why the draws are the generator's, lcg_jump.h.
#include <cstddef>

#include "effect/lcg_jump.h"
#include "effect/number_rules.h"
#include "effect/pixel_kernels.h"
#include "effect/segment_kernels.h"

#if TESSORA_HAVE_SSE2_KERNELS
#include <emmintrin.h>
#endif

namespace tessora {

#if TESSORA_HAVE_AVX2_KERNELS
std::int32_t prepare_segments_avx2(const SegmentBatch& batch, std::uint32_t& state,
                                   LineEnds* lines);
#endif
#if TESSORA_HAVE_SIMD128_KERNELS
std::int32_t prepare_segments_simd128(const SegmentBatch& batch, std::uint32_t& state,
                                      LineEnds* lines);
#endif

namespace {

// trunc_to_int32 of the four coordinates. The x86 packed conversion truncates toward zero and
// gives INT32_MIN for NaN and for every float outside [-2^31, 2^31): trunc_to_int32 exactly.
LineEnds truncate_segment(const Segment& s) {
#if TESSORA_HAVE_SSE2_KERNELS
    LineEnds ends;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&ends),
                     _mm_cvttps_epi32(_mm_loadu_ps(reinterpret_cast<const float*>(&s))));
    return ends;
#else
    return {trunc_to_int32(s.x1), trunc_to_int32(s.y1), trunc_to_int32(s.x2), trunc_to_int32(s.y2)};
#endif
}

bool inside(std::int32_t v, std::uint32_t size) {
    return static_cast<std::uint32_t>(v) < size;
}

}  // namespace

static_assert(sizeof(LineEnds) == 4 * sizeof(std::int32_t) && sizeof(Segment) == 4 * sizeof(float));

std::int32_t prepare_segments_portable(const SegmentBatch& batch, std::uint32_t& state,
                                       LineEnds* lines) {
    std::int32_t drawn = 0;
    for (std::int32_t i = batch.top; i > batch.top - batch.count; --i) {
        Segment& s = batch.segments[i];
        const LineEnds ends = truncate_segment(s);
        if (inside(ends.x1, batch.columns) && inside(ends.y1, batch.rows) &&
            inside(ends.x2, batch.columns) && inside(ends.y2, batch.rows)) {
            lines[drawn++] = ends;
        }
        // BasicLineSwarm::jitter, with the four draws taken from `state` at once.
        const std::int32_t dx = abs_wrap(trunc_difference_to_int32(s.x1, s.x2));
        const std::int32_t dy = abs_wrap(trunc_difference_to_int32(s.y1, s.y2));
        const double hx = dx / 2;  // integer division, toward zero
        const double hy = dy / 2;
        const std::int32_t r1 = lcg_draw(kLcgJumps[1].apply(state));
        const std::int32_t r2 = lcg_draw(kLcgJumps[2].apply(state));
        const std::int32_t r3 = lcg_draw(kLcgJumps[3].apply(state));
        state = kLcgJumps[4].apply(state);
        const std::int32_t r4 = lcg_draw(state);
        s.x1 = store_float(static_cast<double>(s.x1) + (fraction(r1) * dx - hx));
        s.y1 = store_float(static_cast<double>(s.y1) + (fraction(r2) * dy - hy));
        s.x2 = store_float(static_cast<double>(s.x2) - (fraction(r3) * dx - hx));
        s.y2 = store_float(static_cast<double>(s.y2) - (fraction(r4) * dy - hy));
    }
    return drawn;
}

PrepareSegments prepare_segments_for(VectorPath path) {
#if TESSORA_HAVE_AVX2_KERNELS
    if ((path == VectorPath::avx2 || path == VectorPath::avx512) &&
        vector_path_supported(VectorPath::avx2)) {
        return prepare_segments_avx2;
    }
#endif
#if TESSORA_HAVE_SIMD128_KERNELS
    if (path == VectorPath::simd128) {
        return prepare_segments_simd128;
    }
#endif
    static_cast<void>(path);
    return prepare_segments_portable;
}

}  // namespace tessora
