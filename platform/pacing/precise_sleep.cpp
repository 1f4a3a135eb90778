// Sleeping until a deadline: a coarse sleep, then yields until the deadline has passed.
#include "platform/pacing/precise_sleep.h"

#include <thread>

namespace tessora::platform {

void sleep_until_precise(SteadyTime deadline) {
    using namespace std::chrono;
    // The scheduler may oversleep by about a millisecond; stop the coarse sleep that much early.
    constexpr auto kSpinMargin = microseconds(1500);
    for (;;) {
        const auto now = steady_clock::now();
        if (now >= deadline) return;
        if (deadline - now > kSpinMargin) {
            std::this_thread::sleep_for(deadline - now - kSpinMargin);
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace tessora::platform
