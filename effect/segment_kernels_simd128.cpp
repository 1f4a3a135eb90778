// The WebAssembly SIMD128 segment kernel: four segments per step, their coordinates as doubles in
// two halves of two lanes; built only for the page (segment_kernels.h).
//
// Why it is exact against prepare_segments_portable (and so against BasicLineSwarm::jitter), in
// the way of the AVX2 kernel (segment_kernels_avx2.cpp), whose steps it takes with half-width
// registers:
//   - every double operation of the scalar jitter is done, in the same order and without fused
//     multiply-adds, on two lanes at once; IEEE 754 gives each lane the scalar result, and the
//     rounding to float is WebAssembly's f32.demote (to nearest), which is what the scalar
//     conversion compiles to;
//   - trunc(x1 - x2) of the exact difference: the rounded difference s, its error by two-sum, the
//     truncation of s (f64x2.trunc) stepped one toward zero where s is an integer and the error
//     lies on the zero side; a step of four whose |s| is not below 2^30 (or is NaN) goes to the
//     portable kernel, so the lanes never meet the out-of-range rules;
//   - the 16 draws of four segments come from the generator state in parallel (lcg_jump.h);
//   - the lines are noted from the coordinates before the jitter, truncated as trunc_to_int32
//     does: i32x4.trunc_sat_f32x4 saturates instead of giving INT32_MIN, so lanes that are NaN or
//     not below 2^31 are set to INT32_MIN (below -2^31 the saturation already gives it).
#include "effect/pixel_kernels.h"
#include "effect/segment_kernels.h"

#if TESSORA_HAVE_SIMD128_KERNELS

#include <wasm_simd128.h>

#include <cstdint>

#include "effect/lcg_jump.h"

namespace tessora {
namespace {

// Lane L (0..3) holds segment top - 3 + L, which the loop takes at position 3 - L (position 0
// first); coordinate k (1 = x1, 2 = y1, 3 = x2, 4 = y2) of the segment at position p takes the
// draw 4 p + k after the step's starting state.
constexpr std::int32_t draw_of_lane(std::int32_t lane, std::int32_t k) {
    return 4 * (3 - lane) + k;
}

struct CoordinateJumps {
    std::uint32_t multipliers[4];  // per lane
    std::uint32_t increments[4];
};

constexpr CoordinateJumps jumps_of(std::int32_t k) {
    CoordinateJumps j{};
    for (std::int32_t lane = 0; lane < 4; ++lane) {
        j.multipliers[lane] = kLcgJumps[draw_of_lane(lane, k)].multiplier;
        j.increments[lane] = kLcgJumps[draw_of_lane(lane, k)].increment;
    }
    return j;
}

constexpr CoordinateJumps kCoordinateJumps[4] = {jumps_of(1), jumps_of(2), jumps_of(3),
                                                 jumps_of(4)};
constexpr std::uint32_t kStepMultiplier = kLcgJumps[16].multiplier;
constexpr std::uint32_t kStepIncrement = kLcgJumps[16].increment;

// Four lanes of doubles, as two registers of two.
struct Doubles {
    v128_t low;   // lanes 0, 1
    v128_t high;  // lanes 2, 3
};

Doubles widen(v128_t floats) {
    return {wasm_f64x2_promote_low_f32x4(floats),
            wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(floats, floats, 2, 3, 2, 3))};
}

v128_t narrow(const Doubles& d) {
    return wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(d.low),
                              wasm_f32x4_demote_f64x2_zero(d.high), 0, 1, 4, 5);
}

// The draws of `jumps` from `start`, lane by lane, as fractions (draw / 32768).
[[gnu::always_inline]] inline Doubles fractions(v128_t start, const CoordinateJumps& jumps) {
    const v128_t states = wasm_i32x4_add(wasm_i32x4_mul(start, wasm_v128_load(jumps.multipliers)),
                                         wasm_v128_load(jumps.increments));
    const v128_t draws = wasm_v128_and(wasm_u32x4_shr(states, 16), wasm_i32x4_splat(0x7FFF));
    const v128_t scale = wasm_f64x2_splat(1.0 / 32768.0);
    return {wasm_f64x2_mul(wasm_f64x2_convert_low_i32x4(draws), scale),
            wasm_f64x2_mul(
                wasm_f64x2_convert_low_i32x4(wasm_i32x4_shuffle(draws, draws, 2, 3, 2, 3)), scale)};
}

// |trunc(a - b)| (exact difference) and its half, per lane, when every |a - b| < 2^30; returns
// false (and nothing else) otherwise.
[[gnu::always_inline]] inline bool extents(v128_t a, v128_t b, v128_t& extent, v128_t& half) {
    const v128_t y = wasm_f64x2_neg(b);
    const v128_t s = wasm_f64x2_add(a, y);  // the rounded difference
    if (!wasm_i64x2_all_true(wasm_f64x2_lt(wasm_f64x2_abs(s), wasm_f64x2_splat(1073741824.0)))) {
        return false;
    }
    const v128_t s_minus_a = wasm_f64x2_sub(s, a);
    const v128_t err = wasm_f64x2_add(wasm_f64x2_sub(a, wasm_f64x2_sub(s, s_minus_a)),
                                      wasm_f64x2_sub(y, s_minus_a));
    const v128_t t = wasm_f64x2_trunc(s);
    const v128_t zero = wasm_f64x2_splat(0.0);
    const v128_t one = wasm_f64x2_splat(1.0);
    const v128_t is_integer = wasm_f64x2_eq(t, s);
    // An integer s with the exact difference just inside it, toward zero: one step toward zero.
    const v128_t down = wasm_v128_and(wasm_f64x2_gt(s, zero), wasm_f64x2_lt(err, zero));
    const v128_t up = wasm_v128_and(wasm_f64x2_lt(s, zero), wasm_f64x2_gt(err, zero));
    const v128_t exact = wasm_f64x2_add(
        t, wasm_v128_and(is_integer,
                         wasm_f64x2_sub(wasm_v128_and(up, one), wasm_v128_and(down, one))));
    extent = wasm_f64x2_abs(exact);
    half = wasm_f64x2_floor(wasm_f64x2_mul(extent, wasm_f64x2_splat(0.5)));
    return true;
}

// Notes the line of one segment (4 floats) if it lies inside the frame; returns 1 if it does.
[[gnu::always_inline]] inline std::int32_t note_line(v128_t segment, v128_t limits,
                                                     LineEnds* line) {
    const v128_t fits = wasm_f32x4_lt(segment, wasm_f32x4_splat(2147483648.0f));  // NaN: false
    const v128_t ends =
        wasm_v128_bitselect(wasm_i32x4_trunc_sat_f32x4(segment), wasm_i32x4_splat(INT32_MIN), fits);
    wasm_v128_store(line, ends);  // kept only when inside
    return wasm_i32x4_all_true(wasm_u32x4_lt(ends, limits)) ? 1 : 0;
}

// The jitter of one coordinate of four segments: from + sign (f * extent - half), rounded to float.
[[gnu::always_inline]] inline v128_t moved(const Doubles& from, const Doubles& f,
                                           const Doubles& extent, const Doubles& half,
                                           bool forward) {
    const v128_t low = wasm_f64x2_sub(wasm_f64x2_mul(f.low, extent.low), half.low);
    const v128_t high = wasm_f64x2_sub(wasm_f64x2_mul(f.high, extent.high), half.high);
    if (forward) {
        return narrow({wasm_f64x2_add(from.low, low), wasm_f64x2_add(from.high, high)});
    }
    return narrow({wasm_f64x2_sub(from.low, low), wasm_f64x2_sub(from.high, high)});
}

// Rows of four floats to columns (and back: the transposition is its own inverse).
void transpose(v128_t& a, v128_t& b, v128_t& c, v128_t& d) {
    const v128_t ab_low = wasm_i32x4_shuffle(a, b, 0, 4, 1, 5);
    const v128_t cd_low = wasm_i32x4_shuffle(c, d, 0, 4, 1, 5);
    const v128_t ab_high = wasm_i32x4_shuffle(a, b, 2, 6, 3, 7);
    const v128_t cd_high = wasm_i32x4_shuffle(c, d, 2, 6, 3, 7);
    a = wasm_i32x4_shuffle(ab_low, cd_low, 0, 1, 4, 5);
    b = wasm_i32x4_shuffle(ab_low, cd_low, 2, 3, 6, 7);
    c = wasm_i32x4_shuffle(ab_high, cd_high, 0, 1, 4, 5);
    d = wasm_i32x4_shuffle(ab_high, cd_high, 2, 3, 6, 7);
}

struct PortableResult {
    std::int32_t drawn;   // lines noted
    std::uint32_t state;  // the generator state after the batch's draws
};

// prepare_segments_portable over `batch`, the state passed by value (see below why).
[[gnu::noinline]] PortableResult prepare_portable(const SegmentBatch& batch, std::uint32_t state,
                                                  LineEnds* lines) {
    const std::int32_t drawn = prepare_segments_portable(batch, state, lines);
    return {drawn, state};
}

}  // namespace

std::int32_t prepare_segments_simd128(const SegmentBatch& batch, std::uint32_t& state_in_out,
                                      LineEnds* lines) {
    // The generator state stays in a register (prepare_portable takes it by value). Where a step
    // splatted it straight from memory, clang 14 made the splat a load of its own and moved it
    // below the store of the next state.
    std::uint32_t state = state_in_out;
    const v128_t limits = wasm_u32x4_make(batch.columns, batch.rows, batch.columns, batch.rows);
    std::int32_t drawn = 0;
    std::int32_t top = batch.top;
    std::int32_t left = batch.count;
    for (; left >= 4; left -= 4, top -= 4) {
        float* base = reinterpret_cast<float*>(batch.segments + (top - 3));
        const v128_t s0 = wasm_v128_load(base);  // segment top - 3, loop position 3
        const v128_t s1 = wasm_v128_load(base + 4);
        const v128_t s2 = wasm_v128_load(base + 8);
        const v128_t s3 = wasm_v128_load(base + 12);  // segment top, loop position 0
        v128_t x1 = s0, y1 = s1, x2 = s2, y2 = s3;
        transpose(x1, y1, x2, y2);
        const Doubles X1 = widen(x1);
        const Doubles Y1 = widen(y1);
        const Doubles X2 = widen(x2);
        const Doubles Y2 = widen(y2);
        Doubles dx, hx, dy, hy;
        if (!extents(X1.low, X2.low, dx.low, hx.low) ||
            !extents(X1.high, X2.high, dx.high, hx.high) ||
            !extents(Y1.low, Y2.low, dy.low, hy.low) ||
            !extents(Y1.high, Y2.high, dy.high, hy.high)) {
            const SegmentBatch four{batch.segments, top, 4, batch.columns, batch.rows};
            const PortableResult done = prepare_portable(four, state, lines + drawn);
            drawn += done.drawn;
            state = done.state;
            continue;
        }
        drawn += note_line(s3, limits, lines + drawn);  // in loop order
        drawn += note_line(s2, limits, lines + drawn);
        drawn += note_line(s1, limits, lines + drawn);
        drawn += note_line(s0, limits, lines + drawn);

        const v128_t start = wasm_u32x4_splat(state);
        state = state * kStepMultiplier + kStepIncrement;
        x1 = moved(X1, fractions(start, kCoordinateJumps[0]), dx, hx, true);
        y1 = moved(Y1, fractions(start, kCoordinateJumps[1]), dy, hy, true);
        x2 = moved(X2, fractions(start, kCoordinateJumps[2]), dx, hx, false);
        y2 = moved(Y2, fractions(start, kCoordinateJumps[3]), dy, hy, false);
        transpose(x1, y1, x2, y2);
        wasm_v128_store(base, x1);
        wasm_v128_store(base + 4, y1);
        wasm_v128_store(base + 8, x2);
        wasm_v128_store(base + 12, y2);
    }
    if (left > 0) {
        const SegmentBatch rest{batch.segments, top, left, batch.columns, batch.rows};
        const PortableResult done = prepare_portable(rest, state, lines + drawn);
        drawn += done.drawn;
        state = done.state;
    }
    state_in_out = state;
    return drawn;
}

}  // namespace tessora

#endif  // TESSORA_HAVE_SIMD128_KERNELS
