// The state of one run of the intro, without clock, display or keys: its buffers, font and swarm,
// the start-up steps that fill them and one pass over them; used by the intro, tessora-render, the
// page, the frame statistics, the benchmarks and the tests.
//
// The caller owns the IntroState (about 2.5 MiB: give it static storage or put it on the heap) and
// drives it from one thread: start-up once (start, or prepare_assets and start_swarm at the
// intro's own steps), then per pass it writes this pass's spectrum into buffers.spectrum, calls
// pass with the pass's elapsed time (its clock, or elapsed_of_pass for a fixed-rate run,
// base/run_timeline.h), and reads buffers.frame. Everything is allocated before the first pass;
// a pass allocates nothing. Copying an IntroState copies the run's whole state.
#pragma once

#include <cstdint>

#include "driver/flash_limiter.h"
#include "driver/frame_pass.h"
#include "effect/cpu_features.h"
#include "effect/line_swarm.h"
#include "font/bitmap_font.h"

namespace tessora {

class IntroState {
  public:
    // All zero before start-up, as the program's static buffers are (2.4 MiB). The caller fills
    // buffers.spectrum before each pass and reads buffers.frame after it.
    IntroBuffers buffers{};
    BitmapFont font;  // prepared by prepare_assets; its glyph table only, the strip is in buffers
    LineSwarm swarm;  // placed by start_swarm; 3000 segments, advanced once per pass
    std::int32_t elapsed_ms = 0;  // the elapsed time the last pass was drawn at (0 before any)

    // The start-up's first work, right after the options are set: decodes the embedded picture
    // into buffers.source (grey levels 0..255) and the embedded font strip into
    // buffers.font_strip, then set_dimensions(640, 480, 600, 19) and init(strip) of the font. The
    // memory streams are freed once decoded. Nothing is reported: the images are part of the
    // program. Call once, before the first pass.
    void prepare_assets();

    // The last step of the start-up, right after the music starts: init(640, 480) of the swarm as
    // constructed (its first 12000 draws). Call once, before the first pass.
    void start_swarm();

    // Both start-up steps, for a run with nothing of its own between them.
    void start();

    // One frame pass (run_frame_pass, frame_pass.h) over this run's buffers at `elapsed_ms`, with
    // the letterbox flags `bars` and the caller's flash limiter (null: every firing pass
    // flashes), on the widest vector path of this processor.
    void pass(std::int32_t elapsed_ms, const BarFlags& bars = BarFlags{},
              FlashLimiter* limiter = nullptr);

    // The same pass on the vector path `path` (which must be supported): for benchmarks that
    // time each path. The frame is the same on every path.
    void pass_on(VectorPath path, std::int32_t elapsed_ms, const BarFlags& bars = BarFlags{},
                 FlashLimiter* limiter = nullptr);
};

}  // namespace tessora
