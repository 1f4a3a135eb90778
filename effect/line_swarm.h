// The line swarm: 3000 jittering segments painted into the frame once per pass; driven by the
// driver.
//
// One LineSwarm lives for the whole run (the object is about 48 KiB: keep it in static storage or
// inside a heap object, not on a small stack). The driver calls init(640, 480) once and then
// update(frame, source, spectrum, elapsed, 0) in every pass; update draws every segment with the
// stop-on-match rasteriser in the colours of the source layer, moves it, may start a burst from the
// music level, and always ends with the in-place feedback blur. Modes other than 0 re-place
// segments and may fade the frame. The swarm never looks at the clock: `time` has no effect.
//
// Random numbers come from the object's own generator (Draws, by default LcgRandom: never seeded,
// state 1 at construction), in the order the operations below document; the same draws and inputs
// give the same frame and state. Tests instantiate BasicLineSwarm with a scripted Draws (include
// effect/line_swarm_impl.h for that); everything else uses LineSwarm.
//
// Two versions of the same swarm: LineSwarm (over LcgRandom) runs the fast code, the vector blur
// passes (blur_passes_fast.h) and a tighter mode-0 segment loop (line_swarm_fast.cpp);
// BasicLineSwarm over any other Draws, ReferenceLineSwarm (tests/support/reference_line_swarm.h)
// included, runs the straightforward code throughout. Both give the same frame, segments and draws
// bit for bit; the straightforward one is the oracle that tests and benchmarks hold the fast one
// to.
//
// Numbers: doubles throughout, rounded to float only when stored into a coordinate or `level`;
// reals become integers by trunc_to_int32 (effect/number_rules.h). Pixels are unsigned 32-bit.
// Buffers passed to any operation are borrowed: frame (read and written) and source (read only)
// hold width x height words, row-major; spectrum holds 1024 floats, of which bins 12 and 500 are
// read.
#pragma once

#include <cstdint>
#include <type_traits>

#include "effect/random.h"
#include "effect/segment.h"
#include "effect/source_feedback_fast.h"

namespace tessora {

inline constexpr std::int32_t kSwarmSegments = 3000;  // segments per swarm

// Draws: any type with `int32_t next()` returning 0 .. 32767, default-constructible or passed in.
template <class Draws>
class BasicLineSwarm {
  public:
    BasicLineSwarm() = default;
    explicit BasicLineSwarm(const Draws& draws) : draws_(draws) {}

    // The six virtual operations, in this slot order. There is no destructor slot: the object
    // holds no resources (do not delete it through a pointer to a derived class).

    // Slot 0. Stores the frame size, resets count/level/threshold/burst, and places every segment
    // at random inside the frame (four draws per segment: x1, y1, x2, y2). Called once, first.
    virtual void init(std::int32_t width, std::int32_t height);

    // Slot 1. One step of the swarm: level from the spectrum, the segment loop of `mode` (0: kicks,
    // draw, jitter, burst test; 1: draw, jitter, re-place in x; 2: as 1 and in y, fade test; any
    // other value: draw, re-place, fade test), then blur_feedback(frame, source, 1.0).
    virtual void update(std::uint32_t* frame, const std::uint32_t* source, const float* spectrum,
                        std::int32_t time, std::int32_t mode);

    // Not in the table: update(frame, source, spectrum, time, mode), then the source-layer steps
    // of a frame pass (source_feedback.h): flash_source(source, frame) when feedback.flash, then
    // update_letterbox_bars(source, frame, feedback.elapsed_ms, feedback.top_bar,
    // feedback.bottom_bar). Called by the frame pass once per pass; frame and source must be the
    // 640 x 480 buffers. A LineSwarm of 640 x 480 (exactly that class, so that the table would
    // reach its own update and blur_feedback) runs the tail blur and the two steps as one sweep
    // (blur_feedback_then_feed_source), with the same result word for word.
    void update_and_feed_source(std::uint32_t* frame, std::uint32_t* source, const float* spectrum,
                                std::int32_t time, std::int32_t mode,
                                const SourceFeedbackStep& feedback);

    // The same with the vector kernels of `path` (which must be supported, vector_path_supported)
    // instead of the widest: the same result on every path. For benchmarks that time the pass
    // on each path; update_and_feed_source is this on best_vector_path().
    void update_and_feed_source_on(VectorPath path, std::uint32_t* frame, std::uint32_t* source,
                                   const float* spectrum, std::int32_t time, std::int32_t mode,
                                   const SourceFeedbackStep& feedback);

    // Slots 2 to 4: the in-place blur passes over the frame interior (effect/blur_passes.h).
    virtual void blur_overlay(std::uint32_t* frame, const std::uint32_t* source, float factor);
    virtual void blur_accumulate(std::uint32_t* frame, const std::uint32_t* source,
                                 float factor);  // factor unused
    virtual void blur_feedback(std::uint32_t* frame, const std::uint32_t* source, float factor);

    // Slot 5. The stop-on-match rasteriser (effect/line_raster.h); `colour` is not used.
    virtual void draw_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                           std::int32_t colour, std::uint32_t* frame, const std::uint32_t* source);

    // Fields, in this order.
    // scan position of the blur passes and the fade while they run
    std::uint32_t* cursor = nullptr;
    std::int32_t width = 0;   // frame width in pixels (640), set by init
    std::int32_t height = 0;  // frame height in pixels (480), set by init
    // segments in use, 3000 after init; bound of every segment loop
    std::int32_t count = 0;
    Segment segments[kSwarmSegments] = {};
    float level = 0.0f;      // music level of the latest update; at most 1.0, no lower bound
    double threshold = 0.0;  // burst/fade threshold: 0.2 after init, only grows
    std::int32_t burst = 0;  // segments still to kick: 1 after init, 0..15 when a burst starts

    // True for LineSwarm: the blur operations use the vector passes and mode 0 its tight loop.
    static constexpr bool kFastPaths = std::is_same_v<Draws, LcgRandom>;

    // The generator, for tests and diagnostics.
    Draws& draws() { return draws_; }
    const Draws& draws() const { return draws_; }

  private:
    struct Extents {
        std::int32_t dx;  // |trunc(x1 - x2)| before the jitter; INT32_MIN for out-of-range extents
        std::int32_t dy;  // |trunc(y1 - y2)| likewise
    };

    // `path`: the vector kernels of LineSwarm's tight mode-0 loop.
    void advance(std::uint32_t* frame, const std::uint32_t* source, const float* spectrum,
                 std::int32_t mode, VectorPath path);
    void update_level(const float* spectrum);
    // mode 0
    void update_bursting(std::uint32_t* frame, const std::uint32_t* source, VectorPath path);
    void update_bursting_fast(std::uint32_t* frame, const std::uint32_t* source,
                              VectorPath path);  // mode 0, LineSwarm only
    // modes 1, 2
    void update_replacing(std::uint32_t* frame, const std::uint32_t* source, bool in_y);
    // other modes
    void update_scattering(std::uint32_t* frame, const std::uint32_t* source);
    void kick(Segment& s);
    void draw_segment(const Segment& s, std::uint32_t* frame, const std::uint32_t* source);
    Extents jitter(Segment& s);
    void burst_test();
    void fade_test(std::uint32_t* frame);
    float random_x();
    float random_y();

    Draws draws_;
};

using LineSwarm = BasicLineSwarm<LcgRandom>;

// Defined in line_swarm_fast.cpp; LineSwarm's update uses it in mode 0.
template <>
void BasicLineSwarm<LcgRandom>::update_bursting_fast(std::uint32_t* frame,
                                                     const std::uint32_t* source, VectorPath path);

extern template class BasicLineSwarm<LcgRandom>;

}  // namespace tessora
