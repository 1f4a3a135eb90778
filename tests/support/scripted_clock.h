// A frame clock for tests of frame pacing: time moves only when a test advances it or the pacer
// sleeps, and a sleep jumps straight to its deadline. Used by the display tests.
#pragma once

#include <algorithm>

#include "platform/pacing/frame_pacer.h"

namespace tessora::platform {

class ScriptedClock final : public FrameClock {
  public:
    SteadyTime now() override { return time; }
    void sleep_until(SteadyTime deadline) override { time = std::max(time, deadline); }

    SteadyTime time{};  // the clock's reading; tests add each pass's work to it
};

}  // namespace tessora::platform
