// The swarm's three in-place blur passes over the frame; called by LineSwarm and by
// tests/benchmarks.
//
// All three walk the interior of a width x height frame (rows 1 .. height-2 from the top, columns
// 1 .. width-2 from the left) and rewrite each pixel in place from p, the average of its four
// diagonal neighbours ((sum mod 2^32) >> 2), and b, the source value at the same place. Because
// the pass is in place, the two upper neighbours already hold this pass's results and the two
// lower ones the values from before it; this is part of the picture, not an accident. Border rows
// and columns are read but never written; a frame of height or width 2 or less is not changed.
// All pixel arithmetic is unsigned 32-bit and wraps; the top byte is written and read like the
// rest.
//
// frame and source are borrowed, each width x height words, row-major (stride = width).
// `cursor` is the caller's scan-position field: it points at the pixel being rewritten while the
// pass runs and at the last pixel rewritten afterwards (unchanged when nothing was rewritten).
//
// These are the straightforward passes, pixel by pixel; blur_passes_fast.h has the same passes a
// row at a time with vector instructions (LineSwarm uses those), held to these by the tests.
#pragma once

#include <cstdint>

namespace tessora {

// Below T = factor * 255 (double; b compared as an exact real): replicate(p + 2b); else
// replicate(b).
void blur_feedback_pass(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                        std::int32_t height, float factor, std::uint32_t*& cursor);

// Below T = factor * 112 (double; b compared as an exact real): (p XOR b) + b; else replicate(b).
void blur_overlay_pass(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                       std::int32_t height, float factor, std::uint32_t*& cursor);

// Below 112 (b as an unsigned integer, factor not used): ((p + b) XOR b) + b; else replicate(b).
void blur_accumulate_pass(std::uint32_t* frame, const std::uint32_t* source, std::int32_t width,
                          std::int32_t height, std::uint32_t*& cursor);

}  // namespace tessora
