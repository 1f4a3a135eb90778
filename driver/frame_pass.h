// One pass of the intro's frame loop, without clock, display or keys; used through IntroState
// (intro_state.h) by everything that renders, and alone by tests that hold it to its reference.
//
// The caller owns every buffer and object (IntroBuffers is 2.4 MiB: static storage or the heap),
// reads its clock and fills the spectrum before the call, and presents the frame and polls its
// keys after it. A pass allocates nothing.
#pragma once

#include <cstdint>

#include "base/intro_sizes.h"
#include "base/run_timeline.h"
#include "driver/flash_limiter.h"
#include "effect/cpu_features.h"
#include "effect/line_swarm.h"
#include "font/bitmap_font.h"

namespace tessora {

// The intro's shared buffers; all zero when value-initialised, as the program's static buffers are.
struct IntroBuffers {
    // the picture, 0x00RRGGBB (top byte may be set)
    std::uint32_t frame[kFrameWidth * kFrameHeight];
    std::uint32_t source[kFrameWidth *
                         kFrameHeight];  // source layer: the picture's grey levels, then feedback
    std::int32_t font_strip[kStripWidth * kStripHeight];  // decoded font strip, 0..255, 0 = ink
    float spectrum[kSpectrumBins];                        // this pass's spectrum magnitudes
};

// The two letterbox flags of the driver's options; the Up and Down keys flip them between passes.
struct BarFlags {
    bool top = true;      // rows 0..59 of the source layer fed from the frame (else zero)
    bool bottom = false;  // rows 420..479 likewise
};

// The flash trigger: spectrum[20] < 0.00001f, or else spectrum[20] + spectrum[300] > 0.0003f,
// both strict. Like every real of the effect the sum is formed in double precision (not rounded
// to float) and compared with the single-precision threshold; NaN bins never fire.
bool flash_triggered(const float* spectrum);

// Draws the end title "tess" in red into `frame` at x = 280, 300, 320, 340, y = 230 (the font
// prepared, `strip` its decoded font strip). Used by run_frame_pass and by tools that need to know
// which pixels the title covers.
void draw_title(const BitmapFont& font, const std::int32_t* strip, std::uint32_t* frame);

// One pass, in this order: swarm.update(frame, source, spectrum, elapsed_ms, 0); flash_source when
// flash_triggered(spectrum) and the limiter, if any, allows it at elapsed_ms; update_letterbox_bars
// with `bars`; the title "tess" at x = 280, 300, 320, 340, y = 230 when elapsed_ms > 98000. The
// font must be prepared (IntroState::prepare_assets, intro_state.h). The first three steps run
// fused in one sweep (LineSwarm::update_and_feed_source), with exactly the result of running them
// one after the other. limiter: null for the exact run (every firing pass flashes); else the run's
// own limiter, owned by the caller, which lives as long as the run (where a person watches: the
// intro, the page, videos).
void run_frame_pass(LineSwarm& swarm, const BitmapFont& font, IntroBuffers& buffers,
                    const BarFlags& bars, std::int32_t elapsed_ms, FlashLimiter* limiter = nullptr);

// The same pass with the effect's vector kernels of `path` (which must be supported,
// vector_path_supported) instead of the widest; the same frame on every path. For benchmarks
// that time the pass per path; run_frame_pass is this on best_vector_path().
void run_frame_pass_on(VectorPath path, LineSwarm& swarm, const BitmapFont& font,
                       IntroBuffers& buffers, const BarFlags& bars, std::int32_t elapsed_ms,
                       FlashLimiter* limiter = nullptr);

}  // namespace tessora
