// The swarm's stop-on-match line rasteriser (integer Bresenham walk over buffer indices).
#include "effect/line_raster.h"

#include <cstddef>

#include "effect/number_rules.h"

namespace tessora {

void rasterise_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t width, std::int32_t height, std::uint32_t* frame,
                    const std::uint32_t* source) {
    // 0 <= v <= size - 1, written without computing size - 1.
    const auto inside = [](std::int32_t v, std::int32_t size) { return v >= 0 && v < size; };
    if (!inside(x1, width) || !inside(y1, height) || !inside(x2, width) || !inside(y2, height)) {
        return;
    }
    const ptrdiff_t w = width;
    ptrdiff_t at = static_cast<ptrdiff_t>(y1) * w + x1;  // element index of the current pixel
    const std::uint32_t colour = replicate(source[at]);

    // Endpoints are inside the frame, so these differences cannot overflow.
    const std::int64_t dx = static_cast<std::int64_t>(x2) - x1;
    const std::int64_t dy = static_cast<std::int64_t>(y2) - y1;
    const std::int32_t column_step = dx < 0 ? -1 : 1;
    const std::int32_t row_sign = dy < 0 ? -1 : 1;
    const ptrdiff_t row_step = dy < 0 ? -w : w;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;

    if (frame[at] == colour) {
        return;
    }
    frame[at] = colour;

    if (2 * adx > 2 * ady) {  // x-major: one column per step
        std::int64_t e = 2 * ady - adx;
        for (std::int32_t column = x1; column != x2;) {
            if (e >= 0) {
                at += row_step;
                e -= 2 * adx;
            }
            at += column_step;
            column += column_step;
            e += 2 * ady;
            if (frame[at] == colour) {
                return;
            }
            frame[at] = colour;
        }
    } else {  // y-major, adx == ady included: one row per step
        std::int64_t e = 2 * adx - ady;
        for (std::int32_t row = y1; row != y2;) {
            if (e >= 0) {
                at += column_step;
                e -= 2 * ady;
            }
            at += row_step;
            row += row_sign;
            e += 2 * adx;
            if (frame[at] == colour) {
                return;
            }
            frame[at] = colour;
        }
    }
}

}  // namespace tessora
