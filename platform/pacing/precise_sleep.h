// Sleeping until a deadline with sub-millisecond precision; used by the SDL backend to pace
// presentation.
//
// Limitation: the last stretch (under ~1.5 ms) is spent yielding in a loop, so the calling thread
// stays busy for that long.
#pragma once

#include <chrono>

namespace tessora::platform {

using SteadyTime = std::chrono::steady_clock::time_point;

// Returns no sooner than `deadline` (at once if it has passed).
void sleep_until_precise(SteadyTime deadline);

}  // namespace tessora::platform
