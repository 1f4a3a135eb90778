// LineSwarm's mode-0 segment loop, tight: the same draws, lines and coordinates as update_bursting.
//
// Why it is exact, step by step against the straightforward loop (line_swarm_impl.h):
//   - Kicks happen only while burst > 0, and burst only falls inside the loop, so the kicked
//     segments are a prefix of the loop; that prefix (at most 15 segments) runs the
//     straightforward steps unchanged, and the rest never kicks.
//   - Draw: update_bursting takes this loop only when the object is exactly a LineSwarm, whose
//     draw_line is rasterise_line; calling it directly is the call the table would make. A
//     segment with an endpoint outside the frame is skipped here, before the call, by the same
//     test the rasteriser starts with. Truncating the four floats at once with the x86 packed
//     conversion gives trunc_to_int32 exactly: it truncates toward zero and returns INT32_MIN
//     (the "integer indefinite") for NaN and for every float outside [-2^31, 2^31).
//   - Jitter: the same double expressions in the same order; only the draws are produced
//     differently. The generator is a linear congruence s' = a s + c (mod 2^32), so the k-th
//     state after s is a^k s + c (a^(k-1) + ... + 1) (mod 2^32): the four draws of a segment
//     come from its first state in parallel instead of one after the other, and the generator
//     is left in the state the four single steps would have left it in.
//   - Prefetching the start pixels of segments a few places ahead is only a hint to the cache.
#include <cstddef>

#include "effect/line_swarm_impl.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <emmintrin.h>
#define TESSORA_SWARM_SSE2 1
#else
#define TESSORA_SWARM_SSE2 0
#endif

namespace tessora {
namespace {

// LcgRandom's step, s' = 214013 s + 2531011 (mod 2^32), taken k = 1 .. 4 times at once.
struct Jump {
    uint32_t multiplier;
    uint32_t increment;
};

constexpr Jump jump_of(int steps) {
    Jump j{1u, 0u};
    for (int i = 0; i < steps; ++i) {
        j.multiplier = j.multiplier * 214013u;
        j.increment = j.increment * 214013u + 2531011u;
    }
    return j;
}

constexpr Jump jump1 = jump_of(1);
constexpr Jump jump2 = jump_of(2);
constexpr Jump jump3 = jump_of(3);
constexpr Jump jump4 = jump_of(4);

// The draw LcgRandom returns from the state it has just reached.
inline int32_t draw_of(uint32_t state) { return static_cast<int32_t>((state >> 16) & 0x7FFFu); }

struct LineEnds {
    int32_t x1, y1, x2, y2;
};

inline LineEnds truncate_segment(const Segment& s) {
#if TESSORA_SWARM_SSE2
    alignas(16) int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_cvttps_epi32(_mm_loadu_ps(&s.x1)));
    return {v[0], v[1], v[2], v[3]};
#else
    return {trunc_to_int32(s.x1), trunc_to_int32(s.y1), trunc_to_int32(s.x2), trunc_to_int32(s.y2)};
#endif
}

// 0 <= v < size, for size >= 0 given as an unsigned bound.
inline bool inside(int32_t v, uint32_t size) { return static_cast<uint32_t>(v) < size; }

constexpr int32_t prefetch_distance = 8;  // segments ahead

}  // namespace

static_assert(sizeof(Segment) == 4 * sizeof(float), "a segment is four packed floats");

template <>
void BasicLineSwarm<LcgRandom>::update_bursting_fast(uint32_t* frame, const uint32_t* source) {
    int32_t i = count - 1;
    for (; i >= 0 && burst > 0; --i) {  // the kicked prefix, straightforward
        Segment& s = segments[i];
        kick(s);
        draw_segment(s, frame, source);
        jitter(s);
    }

    const uint32_t columns = width > 0 ? static_cast<uint32_t>(width) : 0u;
    const uint32_t rows = height > 0 ? static_cast<uint32_t>(height) : 0u;
    const ptrdiff_t w = width;
    uint32_t state = draws_.state();
    for (; i >= 0; --i) {
#if defined(__GNUC__)
        if (i >= prefetch_distance) {
            const LineEnds ahead = truncate_segment(segments[i - prefetch_distance]);
            if (inside(ahead.x1, columns) && inside(ahead.y1, rows)) {
                const ptrdiff_t at = static_cast<ptrdiff_t>(ahead.y1) * w + ahead.x1;
                __builtin_prefetch(frame + at, 1);
                __builtin_prefetch(source + at, 0);
            }
        }
#endif
        Segment& s = segments[i];
        const LineEnds ends = truncate_segment(s);
        if (inside(ends.x1, columns) && inside(ends.y1, rows) && inside(ends.x2, columns) &&
            inside(ends.y2, rows)) {
            rasterise_line(ends.x1, ends.y1, ends.x2, ends.y2, width, height, frame, source);
        }

        const int32_t dx = abs_wrap(trunc_difference_to_int32(s.x1, s.x2));
        const int32_t dy = abs_wrap(trunc_difference_to_int32(s.y1, s.y2));
        const double hx = dx / 2;  // integer division, toward zero
        const double hy = dy / 2;
        const int32_t r1 = draw_of(jump1.multiplier * state + jump1.increment);
        const int32_t r2 = draw_of(jump2.multiplier * state + jump2.increment);
        const int32_t r3 = draw_of(jump3.multiplier * state + jump3.increment);
        state = jump4.multiplier * state + jump4.increment;
        const int32_t r4 = draw_of(state);
        s.x1 = store_float(static_cast<double>(s.x1) + (fraction(r1) * dx - hx));
        s.y1 = store_float(static_cast<double>(s.y1) + (fraction(r2) * dy - hy));
        s.x2 = store_float(static_cast<double>(s.x2) - (fraction(r3) * dx - hx));
        s.y2 = store_float(static_cast<double>(s.y2) - (fraction(r4) * dy - hy));
    }
    draws_.set_state(state);
    burst_test();
}

}  // namespace tessora
