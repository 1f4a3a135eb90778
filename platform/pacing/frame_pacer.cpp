// Keeps passes at least one frame time apart; see frame_pacer.h.
#include "platform/pacing/frame_pacer.h"

namespace tessora::platform {

SteadyTime SteadyFrameClock::now() {
    return std::chrono::steady_clock::now();
}

void SteadyFrameClock::sleep_until(SteadyTime deadline) {
    sleep_until_precise(deadline);
}

std::chrono::steady_clock::duration after_flip_minimum(std::uint32_t refresh_hz) {
    using namespace std::chrono;
    // The range check also keeps 0 out of the division below: 0 becomes 60 and gives 12.5 ms,
    // while 144 gives about 5.2 ms.
    const std::uint32_t hz = refresh_hz >= 24 && refresh_hz <= 500 ? refresh_hz : 60;
    return duration_cast<steady_clock::duration>(duration<double>(0.75 / hz));
}

void FramePacer::pace(std::chrono::steady_clock::duration minimum) {
    if (minimum.count() > 0 && paced_) clock_.sleep_until(last_ + minimum);
    // Read after the sleep rather than set to last_ + minimum, so a late pass pushes the next
    // deadline back and is not made up by shorter ones.
    last_ = clock_.now();
    paced_ = true;
}

}  // namespace tessora::platform
