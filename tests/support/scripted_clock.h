// A frame clock for tests of frame pacing: time moves only when a test advances it or the pacer
// sleeps, and a sleep jumps straight to its deadline. Used by the display tests.
#pragma once

#include <algorithm>

#include "platform/frame_pacer.h"

namespace tessora::testing {

class ScriptedClock final : public platform::FrameClock {
  public:
    platform::SteadyTime now() override { return time; }
    void sleep_until(platform::SteadyTime deadline) override { time = std::max(time, deadline); }

    platform::SteadyTime time{};  // the clock's reading; tests add each pass's work to it
};

}  // namespace tessora::testing
