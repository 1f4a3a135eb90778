// The AVX2 segment kernel: four segments per step, their coordinates as doubles side by side;
// compiled with -mavx2 and chosen only when the processor has AVX2 (segment_kernels.h).
//
// Why it is exact against prepare_segments_portable (and so against BasicLineSwarm::jitter):
//   - every double operation of the scalar jitter is done, in the same order and without fused
//     multiply-adds, on four lanes at once; IEEE 754 gives each lane the scalar result;
//   - trunc(x1 - x2) of the exact difference: the lanes compute the rounded difference s and its
//     error with the same two-sum as trunc_difference_to_int32, truncate s, and step one toward
//     zero where s is an integer and the error lies on the zero side, as that function does;
//     a batch of four whose |s| is not below 2^30 (or is NaN) goes to the portable kernel, so
//     the lanes never meet the out-of-range rules (below 2^30 the result fits, and its absolute
//     value and half are exact doubles: half = floor(|t| / 2) is the integer division);
//   - the 16 draws of four segments come from the generator state in parallel (lcg_jump.h);
//   - the lines are noted from the coordinates before the jitter, with the packed truncation
//     (trunc_to_int32 exactly, see segment_kernels_portable.cpp) and an unsigned range test.
// Includes no header with inline functions of external linkage (lcg_jump.h is used only in
// constant expressions), so no AVX2 code leaks into the rest of the program.
#include "effect/pixel_kernels.h"
#include "effect/segment_kernels.h"

#if TESSORA_HAVE_AVX2_KERNELS && defined(__AVX2__)

#include <immintrin.h>

#include "effect/lcg_jump.h"

namespace tessora {
namespace {

// Lane L (0..3) of a step holds segment top - 3 + L, which the loop takes at position 3 - L
// (position 0 first); coordinate k (1 = x1, 2 = y1, 3 = x2, 4 = y2) of the segment at position p
// takes the draw 4 p + k after the step's starting state.
constexpr std::int32_t draw_of_lane(std::int32_t lane, std::int32_t k) {
    return 4 * (3 - lane) + k;
}

#define TESSORA_JUMPS(field, k_low, k_high)                                                     \
    {                                                                                           \
        kLcgJumps[draw_of_lane(0, k_low)].field, kLcgJumps[draw_of_lane(1, k_low)].field,       \
            kLcgJumps[draw_of_lane(2, k_low)].field, kLcgJumps[draw_of_lane(3, k_low)].field,   \
            kLcgJumps[draw_of_lane(0, k_high)].field, kLcgJumps[draw_of_lane(1, k_high)].field, \
            kLcgJumps[draw_of_lane(2, k_high)].field, kLcgJumps[draw_of_lane(3, k_high)].field  \
    }

// Multipliers and increments: lanes 0..3 for x1 (resp. x2), lanes 4..7 for y1 (resp. y2).
constexpr std::uint32_t kFirstMultipliers[8] = TESSORA_JUMPS(multiplier, 1, 2);
constexpr std::uint32_t kFirstIncrements[8] = TESSORA_JUMPS(increment, 1, 2);
constexpr std::uint32_t kSecondMultipliers[8] = TESSORA_JUMPS(multiplier, 3, 4);
constexpr std::uint32_t kSecondIncrements[8] = TESSORA_JUMPS(increment, 3, 4);
constexpr std::uint32_t kStepMultiplier = kLcgJumps[16].multiplier;
constexpr std::uint32_t kStepIncrement = kLcgJumps[16].increment;

#undef TESSORA_JUMPS

__m256i load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The draws of `states` (8 lanes) as fractions: lanes 0..3 in `low`, lanes 4..7 in `high`.
[[gnu::always_inline]] inline void fractions(__m256i states, __m256d& low, __m256d& high) {
    const __m256i draws =
        _mm256_and_si256(_mm256_srli_epi32(states, 16), _mm256_set1_epi32(0x7FFF));
    const __m256d scale = _mm256_set1_pd(1.0 / 32768.0);
    low = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(draws)), scale);
    high = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(draws, 1)), scale);
}

// |trunc(a - b)| (exact difference) and its half, per lane, when every |a - b| < 2^30;
// returns false (and nothing else) otherwise.
[[gnu::always_inline]] inline bool extents(__m256d a, __m256d b, __m256d& extent, __m256d& half) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d y = _mm256_xor_pd(b, sign);  // -b
    const __m256d s = _mm256_add_pd(a, y);     // the rounded difference
    const __m256d magnitude = _mm256_andnot_pd(sign, s);
    if (_mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(1073741824.0), _CMP_LT_OQ)) !=
        0xF) {
        return false;
    }
    const __m256d s_minus_a = _mm256_sub_pd(s, a);
    const __m256d err =
        _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, s_minus_a)), _mm256_sub_pd(y, s_minus_a));
    const __m256d t = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(s));  // trunc(s), exact below 2^30
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d is_integer = _mm256_cmp_pd(t, s, _CMP_EQ_OQ);
    // An integer s with the exact difference just inside it, toward zero: one step toward zero.
    const __m256d down =
        _mm256_and_pd(_mm256_cmp_pd(s, zero, _CMP_GT_OQ), _mm256_cmp_pd(err, zero, _CMP_LT_OQ));
    const __m256d up =
        _mm256_and_pd(_mm256_cmp_pd(s, zero, _CMP_LT_OQ), _mm256_cmp_pd(err, zero, _CMP_GT_OQ));
    const __m256d exact = _mm256_add_pd(
        t,
        _mm256_and_pd(is_integer, _mm256_sub_pd(_mm256_and_pd(up, one), _mm256_and_pd(down, one))));
    extent = _mm256_andnot_pd(sign, exact);
    half = _mm256_floor_pd(_mm256_mul_pd(extent, _mm256_set1_pd(0.5)));
    return true;
}

// Notes the line of one segment (4 floats) if it lies inside the frame; returns 1 if it does.
[[gnu::always_inline]] inline std::int32_t note_line(__m128 segment, __m128i limits,
                                                     LineEnds* line) {
    const __m128i ends = _mm_cvttps_epi32(segment);
    const __m128i top_bit = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i inside =
        _mm_cmpgt_epi32(limits, _mm_xor_si128(ends, top_bit));  // unsigned ends < limits
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line), ends);   // kept only when inside
    return _mm_movemask_ps(_mm_castsi128_ps(inside)) == 0xF ? 1 : 0;
}

}  // namespace

std::int32_t prepare_segments_avx2(const SegmentBatch& batch, std::uint32_t& state,
                                   LineEnds* lines) {
    const __m128i limits =
        _mm_xor_si128(_mm_setr_epi32(static_cast<int>(batch.columns), static_cast<int>(batch.rows),
                                     static_cast<int>(batch.columns), static_cast<int>(batch.rows)),
                      _mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m256i m1 = load8(kFirstMultipliers);
    const __m256i c1 = load8(kFirstIncrements);
    const __m256i m2 = load8(kSecondMultipliers);
    const __m256i c2 = load8(kSecondIncrements);
    std::int32_t drawn = 0;
    std::int32_t top = batch.top;
    std::int32_t left = batch.count;
    for (; left >= 4; left -= 4, top -= 4) {
        float* base = reinterpret_cast<float*>(batch.segments + (top - 3));
        __m128 s0 = _mm_loadu_ps(base);  // segment top - 3, loop position 3
        __m128 s1 = _mm_loadu_ps(base + 4);
        __m128 s2 = _mm_loadu_ps(base + 8);
        __m128 s3 = _mm_loadu_ps(base + 12);  // segment top, loop position 0
        __m128 x1 = s0, y1 = s1, x2 = s2, y2 = s3;
        _MM_TRANSPOSE4_PS(x1, y1, x2, y2);
        const __m256d X1 = _mm256_cvtps_pd(x1);
        const __m256d Y1 = _mm256_cvtps_pd(y1);
        const __m256d X2 = _mm256_cvtps_pd(x2);
        const __m256d Y2 = _mm256_cvtps_pd(y2);
        __m256d dx, hx, dy, hy;
        if (!extents(X1, X2, dx, hx) || !extents(Y1, Y2, dy, hy)) {
            const SegmentBatch four{batch.segments, top, 4, batch.columns, batch.rows};
            drawn += prepare_segments_portable(four, state, lines + drawn);
            continue;
        }
        drawn += note_line(s3, limits, lines + drawn);  // in loop order
        drawn += note_line(s2, limits, lines + drawn);
        drawn += note_line(s1, limits, lines + drawn);
        drawn += note_line(s0, limits, lines + drawn);

        const __m256i start = _mm256_set1_epi32(static_cast<int>(state));
        __m256d f1, f2, f3, f4;
        fractions(_mm256_add_epi32(_mm256_mullo_epi32(start, m1), c1), f1, f2);
        fractions(_mm256_add_epi32(_mm256_mullo_epi32(start, m2), c2), f3, f4);
        state = state * kStepMultiplier + kStepIncrement;

        x1 = _mm256_cvtpd_ps(_mm256_add_pd(X1, _mm256_sub_pd(_mm256_mul_pd(f1, dx), hx)));
        y1 = _mm256_cvtpd_ps(_mm256_add_pd(Y1, _mm256_sub_pd(_mm256_mul_pd(f2, dy), hy)));
        x2 = _mm256_cvtpd_ps(_mm256_sub_pd(X2, _mm256_sub_pd(_mm256_mul_pd(f3, dx), hx)));
        y2 = _mm256_cvtpd_ps(_mm256_sub_pd(Y2, _mm256_sub_pd(_mm256_mul_pd(f4, dy), hy)));
        _MM_TRANSPOSE4_PS(x1, y1, x2, y2);
        _mm_storeu_ps(base, x1);
        _mm_storeu_ps(base + 4, y1);
        _mm_storeu_ps(base + 8, x2);
        _mm_storeu_ps(base + 12, y2);
    }
    if (left > 0) {
        const SegmentBatch rest{batch.segments, top, left, batch.columns, batch.rows};
        drawn += prepare_segments_portable(rest, state, lines + drawn);
    }
    return drawn;
}

}  // namespace tessora

#elif TESSORA_HAVE_AVX2_KERNELS
#error "segment_kernels_avx2.cpp must be compiled with -mavx2"
#endif
