// Keeps the intro's passes at least one frame time apart, whether or not a pass showed its frame;
// used by the window-system backends.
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
#include <cstdint>

#include "platform/pacing/precise_sleep.h"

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

// The least time between passes after a pass whose full-screen flip succeeded. A flip chain
// shows a frame at the display's vertical blank, and the next pass's lock of the back buffer waits
// for that: the display paces those passes itself. Holding them to 1/60 s as well would wait
// twice, and on a display refreshing faster than 60 Hz (75 Hz: 13.3 ms) each pass would then miss
// every other blank and the swarm would judder at 37.5 passes a second. So the pacer only keeps
// three quarters of a refresh period, which a flip that waits always exceeds, as a guard against
// a flip that does not wait (some drivers, Wine). `refresh_hz`: the display's refresh rate as
// the system reports it; 0 or anything outside 24-500 Hz is read as 60 Hz.
std::chrono::steady_clock::duration after_flip_minimum(std::uint32_t refresh_hz);

class FramePacer {
  public:
    // `clock` is borrowed and must outlive the pacer. `minimum`: the least time between two
    // pace() calls returning; zero or less turns pacing off.
    FramePacer(FrameClock& clock, std::chrono::steady_clock::duration minimum)
        : clock_(clock), minimum_(minimum) {}

    // Returns no sooner than `minimum` after the previous call returned (at once the first
    // time, and at once when the pass took longer than that already).
    void pace() { pace(minimum_); }

    // The same with another least time for this call only: a backend whose presentation has
    // already waited for the display asks for less (after_flip_minimum), so as not to wait twice.
    void pace(std::chrono::steady_clock::duration minimum);

  private:
    FrameClock& clock_;
    std::chrono::steady_clock::duration minimum_;
    SteadyTime last_{};
    bool paced_ = false;
};

}  // namespace tessora::platform
