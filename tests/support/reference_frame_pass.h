// The intro's frame pass built from the straightforward steps only: the oracle that the fast
// run_frame_pass is held to, shared by tests/effect and bench/effect.
#pragma once

#include <cstdint>

#include "driver/frame_pass.h"
#include "effect/line_swarm.h"
#include "effect/source_feedback.h"
#include "font/bitmap_font.h"
#include "tests/support/reference_line_swarm.h"

namespace tessora::testing {

// The steps of run_frame_pass (driver/frame_pass.h) in its order, with ReferenceLineSwarm's
// straightforward update and the straightforward flash and bars.
inline void run_reference_frame_pass(ReferenceLineSwarm& swarm, const BitmapFont& font,
                                     IntroBuffers& buffers, const BarFlags& bars,
                                     std::int32_t elapsed_ms) {
    swarm.update(buffers.frame, buffers.source, buffers.spectrum, elapsed_ms, 0);
    if (flash_triggered(buffers.spectrum)) {
        flash_source(buffers.source, buffers.frame);
    }
    update_letterbox_bars(buffers.source, buffers.frame, elapsed_ms, bars.top, bars.bottom);
    if (elapsed_ms > kTitleAfterMs) {
        const char title[] = "tess";
        for (std::int32_t i = 0; i < 4; ++i) {
            font.draw_char(280 + 20 * i, 230, title[i], buffers.font_strip, buffers.frame);
        }
    }
}

}  // namespace tessora::testing
