// Jumps of the swarm's generator (LcgRandom) by k draws at once; used by the segment kernels.
//
// LcgRandom steps s' = 214013 s + 2531011 (mod 2^32), so the state k steps after s is
// a_k s + c_k (mod 2^32) with a_k = 214013^k and c_k = 2531011 (214013^(k-1) + ... + 1): the k-th
// of the next draws can be computed from s directly, independently of the draws before it, and
// the generator left where k single steps would leave it. The constants are computed at compile
// time; tests check them against LcgRandom itself. Only constexpr data and constexpr functions
// here (usable from the AVX2 unit as constants).
#pragma once

#include <cstdint>

namespace tessora {

struct LcgJump {
    std::uint32_t multiplier;  // a_k
    std::uint32_t increment;   // c_k

    constexpr std::uint32_t apply(std::uint32_t state) const {
        return multiplier * state + increment;
    }
};

constexpr LcgJump lcg_jump(std::int32_t steps) {
    LcgJump j{1u, 0u};
    for (std::int32_t i = 0; i < steps; ++i) {
        j.multiplier = j.multiplier * 214013u;
        j.increment = j.increment * 214013u + 2531011u;
    }
    return j;
}

// kLcgJumps[k] jumps k draws, for k = 0 .. 16.
struct LcgJumpTable {
    LcgJump jumps[17];
    constexpr const LcgJump& operator[](std::int32_t k) const { return jumps[k]; }
};

constexpr LcgJumpTable make_lcg_jumps() {
    LcgJumpTable t{};
    for (std::int32_t k = 0; k <= 16; ++k) {
        t.jumps[k] = lcg_jump(k);
    }
    return t;
}

inline constexpr LcgJumpTable kLcgJumps = make_lcg_jumps();

// The draw LcgRandom returns on reaching `state`: bits 16..30, 0 .. 32767.
constexpr std::int32_t lcg_draw(std::uint32_t state) {
    return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
}

}  // namespace tessora
