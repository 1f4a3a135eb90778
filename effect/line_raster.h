// The swarm's stop-on-match line rasteriser; called by LineSwarm::draw_line and by tests.
//
// Draws the integer line from (x1, y1) to (x2, y2) into a width x height frame in one colour,
// replicate(source at the start point), with a Bresenham walk from the start towards the end
// (the minor coordinate steps when the error term is >= 0). Limitations, on purpose:
//   - no clipping: a line with any endpoint outside 0..width-1 x 0..height-1 draws nothing;
//   - the walk stops, without writing, at the first pixel that already holds the line colour
//     (the start pixel included), so a line may be drawn only partly or not at all;
//   - the two directions of one pair of points can give different pixels and colours.
// frame (read and written) and source (read) are borrowed, width x height words each, row-major.
#pragma once

#include <cstdint>

namespace tessora {

void rasterise_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t width, std::int32_t height, std::uint32_t* frame,
                    const std::uint32_t* source);

}  // namespace tessora
