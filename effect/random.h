// The swarm's own random number generator; owned by each LineSwarm, inspected and replaced by
// tests.
//
// A linear congruential generator with the constants of the classic C run-time `rand` on Windows:
// the state starts at 1, each draw sets state = state * 214013 + 2531011 (mod 2^32) and returns
// bits 16..30 of the new state, an integer 0 .. 32767. It is never seeded, so a run is the same on
// every platform and compiler. It is deliberately not the C library's `rand`: that one differs
// between platforms, has a wider range on Linux, and is shared with the rest of the process.
#pragma once

#include <cstdint>

namespace tessora {

class LcgRandom {
  public:
    static constexpr std::int32_t kMaxDraw = 32767;  // largest value next() returns

    // One draw, 0 .. 32767. Called only by the swarm that owns this generator.
    std::int32_t next() {
        state_ = state_ * 214013u + 2531011u;  // unsigned: wraps modulo 2^32
        return static_cast<std::int32_t>((state_ >> 16) & 0x7FFFu);
    }

    // The 32-bit state: 1 for a fresh generator. For tests and diagnostics.
    std::uint32_t state() const { return state_; }
    void set_state(std::uint32_t state) { state_ = state; }

  private:
    std::uint32_t state_ = 1;
};

}  // namespace tessora
