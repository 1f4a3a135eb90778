// Number rules of the line-swarm effect (truncation, replicate, fractions); used by effect/ and its
// tests.
//
// Reals are doubles; a float is produced only where a value is stored. Every real-to-integer
// conversion truncates toward zero. A real whose truncation does not fit a signed 32-bit integer,
// and NaN, converts to INT32_MIN: this is the "integer indefinite" result of the x86 truncating
// conversion instructions, i.e. what a compiled truncation gives on x86. Coordinates can drift far outside the frame over a long run, so such values
// do occur; the rule keeps them defined (no C++ conversion with undefined behaviour is ever made).
#pragma once

#include <cstdint>
#include <limits>

namespace tessora {

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the effect relies on IEEE 754 binary32/binary64 rounding");

inline constexpr std::int32_t kIntegerIndefinite = std::numeric_limits<std::int32_t>::min();

// trunc(v): toward zero; NaN or a truncation outside [-2^31, 2^31 - 1] gives INT32_MIN.
inline std::int32_t trunc_to_int32(double v) {
    // v in (-2^31 - 1, 2^31) is exactly the set whose truncation fits; NaN fails both tests.
    if (v > -2147483649.0 && v < 2147483648.0) {
        return static_cast<std::int32_t>(v);
    }
    return kIntegerIndefinite;
}

// trunc(a - b) of two floats, the difference taken as an exact real (not rounded first), with
// the out-of-range rule of trunc_to_int32. For the coordinates the swarm produces (multiples of
// 2^-15) the double difference is already exact; this also covers arbitrary floats.
inline std::int32_t trunc_difference_to_int32(float a, float b) {
    const double x = a;
    const double y = -static_cast<double>(b);
    const double s = x + y;  // the rounded difference
    if (!(s > -4294967296.0 && s < 4294967296.0)) {
        return kIntegerIndefinite;  // NaN, infinite, or far out of range whatever the error term
    }
    // Error of the rounded sum (Knuth's two-sum, exact in double): the exact difference is s + err.
    const double s_minus_x = s - x;
    const double err = (x - (s - s_minus_x)) + (y - s_minus_x);
    std::int64_t t = static_cast<std::int64_t>(s);  // |s| < 2^32: exact truncation
    if (static_cast<double>(t) == s) {
        // s is an integer; the exact value may lie just inside it, toward zero.
        if (s > 0.0 && err < 0.0) {
            t -= 1;
        } else if (s < 0.0 && err > 0.0) {
            t += 1;
        }
    }  // otherwise |err| is below the distance from s to the next integer: trunc(s) stands
    if (t < std::numeric_limits<std::int32_t>::min() ||
        t > std::numeric_limits<std::int32_t>::max()) {
        return kIntegerIndefinite;
    }
    return static_cast<std::int32_t>(t);
}

// |v| with 32-bit two's-complement wrap: |INT32_MIN| stays INT32_MIN (computed unsigned, no UB).
inline std::int32_t abs_wrap(std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    return static_cast<std::int32_t>(v < 0 ? 0u - u : u);
}

// Rounds a double to float, to nearest; beyond the float range this gives +-infinity (IEEE 754).
inline float store_float(double v) {
    return static_cast<float>(v);
}

// A draw 0 .. 32767 as a fraction in [0, 1): exactly draw / 32768.
inline double fraction(std::int32_t draw) {
    return static_cast<double>(draw) * (1.0 / 32768.0);
}

// replicate(v) = (v | v << 8 | v << 16) mod 2^32: a grey level spread into three bytes.
inline std::uint32_t replicate(std::uint32_t v) {
    return v | (v << 8) | (v << 16);
}

}  // namespace tessora
