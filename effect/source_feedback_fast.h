// The flash and the letterbox bars of source_feedback.h with vector instructions, alone and fused
// with the swarm's last blur; called by LineSwarm, and by tests and benchmarks against the
// straightforward ones.
//
// Both are straight loops with no dependence between words, so the vector versions compute each
// word with the same 32-bit operation (a shift by 16, a product modulo 2^32, a zero) and give the
// same layer word for word. Extra limitation: source and frame must not overlap.
#pragma once

#include <cstdint>

#include "effect/cpu_features.h"

namespace tessora {

// flash_source and update_letterbox_bars on the widest path this processor has.
void flash_source_fast(std::uint32_t* source, const std::uint32_t* frame);
void update_letterbox_bars_fast(std::uint32_t* source, const std::uint32_t* frame,
                                std::int32_t elapsed_ms, bool top_bar, bool bottom_bar);

// The same on a chosen path, which must be supported; for tests and benchmarks.
void flash_source_on(VectorPath path, std::uint32_t* source, const std::uint32_t* frame);
void update_letterbox_bars_on(VectorPath path, std::uint32_t* source, const std::uint32_t* frame,
                              std::int32_t elapsed_ms, bool top_bar, bool bottom_bar);

// The source-layer steps that follow the swarm's update in a frame pass.
struct SourceFeedbackStep {
    bool flash = false;           // flash_source runs (the pass's trigger fired)
    std::int32_t elapsed_ms = 0;  // elapsed time of the pass, for the bars' factor
    bool top_bar = true;          // the bars' flags
    bool bottom_bar = false;
};

// The end of a frame pass in one sweep over the 640 x 480 frame and source layer:
// blur_feedback_pass(frame, source, 640, 480, 1.0f, cursor), then flash_source(source, frame)
// when step.flash, then update_letterbox_bars(source, frame, step.elapsed_ms, step.top_bar,
// step.bottom_bar). Called by LineSwarm at the end of update_and_feed_source.
//
// Why it is exact: the blur reads source row y only while it rewrites frame row y, and the flash
// and the bars read only the blurred frame, whose row y no longer changes once the blur has
// passed it (rows 0 and 479 never change). So source row y may take its final value, from the
// bars in rows 0..59 and 420..479 and from the flash (or nothing) in between, as soon as the
// blur is done with row y; the sweep does that a few rows behind the blur, while both rows are
// still in the cache, instead of reading both layers twice more.
void blur_feedback_then_feed_source(std::uint32_t* frame, std::uint32_t* source,
                                    std::uint32_t*& cursor, const SourceFeedbackStep& step);
void blur_feedback_then_feed_source_on(VectorPath path, std::uint32_t* frame, std::uint32_t* source,
                                       std::uint32_t*& cursor, const SourceFeedbackStep& step);

}  // namespace tessora
