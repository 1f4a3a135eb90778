// Keeps the intro's passes at least one frame time apart, whether or not a pass showed its frame; used by the window-system backends.
//
// Every pass ends in vostik_present, which calls WindowSystem::pace_frame once, after the frame
// was shown or dropped; a backend answers with FramePacer::pace. So a pass that presents nothing
// (a full-screen intro that lost the focus, or no display at all) waits like one that presents,
// no core is pinned, and the swarm, which advances once per pass, keeps its speed.
//
// The clock is an interface so that tests can script it; the real one is the steady clock with
// sleep_until_precise (precise_sleep.h).
#pragma once

#include <chrono>

#include "platform/precise_sleep.h"

namespace tessora::platform {

class FrameClock {
  public:
    virtual SteadyTime now() = 0;
    // Returns no sooner than `deadline`.
    virtual void sleep_until(SteadyTime deadline) = 0;

  protected:
    ~FrameClock() = default;
};

// std::chrono::steady_clock, slept on with sleep_until_precise.
class SteadyFrameClock final : public FrameClock {
  public:
    SteadyTime now() override;
    void sleep_until(SteadyTime deadline) override;
};

class FramePacer {
  public:
    // `clock` is borrowed and must outlive the pacer. `minimum`: the least time between two
    // pace() calls returning; zero or less turns pacing off.
    FramePacer(FrameClock& clock, std::chrono::steady_clock::duration minimum)
        : clock_(clock), minimum_(minimum) {}

    // Returns no sooner than `minimum` after the previous call returned (at once the first
    // time, and at once when the pass took longer than that already).
    void pace();

  private:
    FrameClock& clock_;
    std::chrono::steady_clock::duration minimum_;
    SteadyTime last_{};
    bool paced_ = false;
};

}  // namespace tessora::platform
