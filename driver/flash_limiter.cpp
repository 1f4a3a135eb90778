// The flash limiter (see flash_limiter.h).
#include "driver/flash_limiter.h"

namespace tessora {

bool FlashLimiter::allow(std::int32_t elapsed_ms) {
    if (count_ == kFlashesPerSecond) {
        // In 64 bits: any two 32-bit times have a difference that fits.
        const std::int64_t age = static_cast<std::int64_t>(elapsed_ms) - times_[next_];
        if (age < kFlashWindowMs) {
            ++refused_;
            return false;
        }
    } else {
        ++count_;
    }
    times_[next_] = elapsed_ms;
    next_ = (next_ + 1) % kFlashesPerSecond;
    return true;
}

}  // namespace tessora
