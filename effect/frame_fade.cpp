// The fade of the swarm's modes 2 and above (see frame_fade.h).
#include "effect/frame_fade.h"

namespace tessora {

void fade_frame(uint32_t* frame, int32_t width, int32_t height, uint32_t*& cursor) {
    const int64_t pixels = static_cast<int64_t>(width) * height;
    for (int64_t k = pixels - 1; k >= 0; --k) {
        cursor = frame + k;
        *cursor = *cursor / fade_divisor;
    }
}

}  // namespace tessora
