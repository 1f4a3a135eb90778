// The swarm's three in-place blur passes: one shared traversal, three pixel rules.
#include "effect/blur_passes.h"

#include <cstddef>

#include "effect/number_rules.h"

namespace tessora {
namespace {

// Walks the interior in place and sets each pixel to rule(p, b); see blur_passes.h.
template <class Rule>
void walk_interior(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                   std::int32_t height, std::uint32_t*& cursor, Rule rule) {
    // A side of 2 or less has no interior, so cursor stays as it was; 64 bits keep the subtraction
    // from overflowing.
    if (static_cast<std::int64_t>(height) - 1 <= 1 || static_cast<std::int64_t>(width) - 1 <= 1) {
        return;
    }
    const ptrdiff_t w = width;
    for (std::int32_t y = 1; y <= height - 2; ++y) {
        const ptrdiff_t row = static_cast<ptrdiff_t>(y) * w;
        for (std::int32_t x = 1; x <= width - 2; ++x) {
            cursor = frame + row + x;
            // The upper two neighbours come from the row above, already rewritten unless it is the
            // border, and the lower two are still old, so the walking order shapes the result.
            const std::uint32_t sum =
                cursor[-w + 1] + cursor[-w - 1] + cursor[w + 1] + cursor[w - 1];
            // The packed pixel is shifted as one number, so remainders drop into the byte below:
            // one neighbour of 0x100 and three zeros give 0x40.
            const std::uint32_t p = sum >> 2;
            *cursor = rule(p, source[row + x]);
        }
    }
}

}  // namespace

void blur_feedback_pass(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                        std::int32_t height, float factor, std::uint32_t*& cursor) {
    // Factor 0.5 gives 127.5: a source value of 127 is mixed with p, 128 replaces it.
    const double threshold = static_cast<double>(factor) * 255.0;
    walk_interior(
        frame, source, width, height, cursor, [threshold](std::uint32_t p, std::uint32_t b) {
            return static_cast<double>(b) < threshold ? replicate(p + 2u * b) : replicate(b);
        });
}

void blur_overlay_pass(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                       std::int32_t height, float factor, std::uint32_t*& cursor) {
    const double threshold = static_cast<double>(factor) * 112.0;
    walk_interior(frame, source, width, height, cursor,
                  [threshold](std::uint32_t p, std::uint32_t b) {
                      // A zero b leaves p, the plain blur; p = 8 and b = 4 give 12 + 4 = 16.
                      return static_cast<double>(b) < threshold ? (p ^ b) + b : replicate(b);
                  });
}

void blur_accumulate_pass(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                          std::int32_t height, std::uint32_t*& cursor) {
    walk_interior(frame, source, width, height, cursor, [](std::uint32_t p, std::uint32_t b) {
        // Here p = 8 and b = 4 give (12 ^ 4) + 4 = 12, and a zero b again leaves p.
        return b < 112u ? ((p + b) ^ b) + b : replicate(b);
    });
}

}  // namespace tessora
