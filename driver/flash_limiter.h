// The flash limiter: refuses a flash when three have already happened in the last second; used by
// the frame pass when a person watches.
//
// A firing trigger rewrites the whole colour source, a change of the whole picture. Music that
// fires in nearly every pass (most music not written for the intro, and silence: an all-zero
// spectrum fires every time) turns that into a full-screen strobe. The limiter keeps the last
// kFlashesPerSecond flash times; a flash at `elapsed_ms` is allowed when fewer than that many
// happened in (elapsed_ms - 1000, elapsed_ms], that is when the oldest kept one is at least
// kFlashWindowMs old. So any four flashes that happen span at least one second: at most three in
// any second, counting only flashes that happened (a refused flash takes no place).
//
// Music that keeps to three firing passes in any 60 consecutive passes at 60 per second (the
// shipped music's rule, tessora-track --check) is never limited there: the first and the fourth
// of four such passes are 60 passes, exactly 1000 ms, apart.
//
// The frame pass calls allow() once per firing pass, in the order of the passes; elapsed times
// are expected not to go backwards (a clock that does is treated as "no time has passed", so the
// limiter errs towards refusing). Fixed storage, no allocation; not thread-safe (one per run).
#pragma once

#include <cstdint>

namespace tessora {

inline constexpr int kFlashesPerSecond = 3;           // flashes allowed in any kFlashWindowMs
inline constexpr std::int32_t kFlashWindowMs = 1000;  // ms

class FlashLimiter {
  public:
    // Whether a flash may happen at `elapsed_ms` (signed 32-bit ms of the run's clock, any
    // value); when it may, it is recorded as having happened.
    bool allow(std::int32_t elapsed_ms);

    // Flashes refused so far (for reports and tests).
    std::int64_t refused() const { return refused_; }

  private:
    std::int32_t times_[kFlashesPerSecond] = {};  // elapsed ms of the last flashes, oldest at next_
    int count_ = 0;                               // flashes kept in times_, 0..kFlashesPerSecond
    int next_ = 0;                                // slot of the oldest (and of the next), 0..2
    std::int64_t refused_ = 0;                    // flashes refused, >= 0
};

}  // namespace tessora
