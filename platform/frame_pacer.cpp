// Keeps passes at least one frame time apart; see frame_pacer.h.
#include "platform/frame_pacer.h"

namespace tessora::platform {

SteadyTime SteadyFrameClock::now() {
    return std::chrono::steady_clock::now();
}

void SteadyFrameClock::sleep_until(SteadyTime deadline) {
    sleep_until_precise(deadline);
}

void FramePacer::pace() {
    if (minimum_.count() > 0 && paced_) clock_.sleep_until(last_ + minimum_);
    last_ = clock_.now();
    paced_ = true;
}

}  // namespace tessora::platform
