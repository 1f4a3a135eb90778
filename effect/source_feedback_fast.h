// The flash and the letterbox bars of source_feedback.h with vector instructions; called by the
// frame pass, and by tests and benchmarks against the straightforward ones.
//
// Both are straight loops with no dependence between words, so the vector versions compute each
// word with the same 32-bit operation (a shift by 16, a product modulo 2^32, a zero) and give the
// same layer word for word. Extra limitation: source and frame must not overlap.
#pragma once

#include <cstdint>

#include "effect/cpu_features.h"

namespace tessora {

// flash_source and update_letterbox_bars on the widest path this processor has.
void flash_source_fast(uint32_t* source, const uint32_t* frame);
void update_letterbox_bars_fast(uint32_t* source, const uint32_t* frame, int32_t elapsed_ms,
                                bool top_bar, bool bottom_bar);

// The same on a chosen path, which must be supported; for tests and benchmarks.
void flash_source_on(VectorPath path, uint32_t* source, const uint32_t* frame);
void update_letterbox_bars_on(VectorPath path, uint32_t* source, const uint32_t* frame,
                              int32_t elapsed_ms, bool top_bar, bool bottom_bar);

}  // namespace tessora
