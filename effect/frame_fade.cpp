// The fade of the swarm's modes 2 and above (see frame_fade.h).
#include "effect/frame_fade.h"

namespace tessora {

void fade_frame(std::uint32_t* frame, std::int32_t width, std::int32_t height,
                std::uint32_t*& cursor) {
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    for (std::int64_t k = pixels - 1; k >= 0; --k) {
        cursor = frame + k;
        *cursor = *cursor / kFadeDivisor;
    }
}

}  // namespace tessora
