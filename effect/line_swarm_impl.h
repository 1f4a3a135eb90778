// Member definitions of BasicLineSwarm; included by line_swarm.cpp and by tests that script draws.
#pragma once

#include <typeinfo>

#include "effect/blur_passes.h"
#include "effect/blur_passes_fast.h"
#include "effect/frame_fade.h"
#include "effect/line_raster.h"
#include "effect/line_swarm.h"
#include "effect/number_rules.h"
#include "effect/source_feedback.h"

namespace tessora {

template <class Draws>
void BasicLineSwarm<Draws>::init(std::int32_t frame_width, std::int32_t frame_height) {
    width = frame_width;
    height = frame_height;
    count = kSwarmSegments;
    level = 0.0f;
    threshold = 0.2;
    burst = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        Segment& s = segments[i];
        s.x1 = random_x();
        s.y1 = random_y();
        s.x2 = random_x();
        s.y2 = random_y();
    }
}

template <class Draws>
void BasicLineSwarm<Draws>::update(std::uint32_t* frame, const std::uint32_t* source,
                                   const float* spectrum, std::int32_t time, std::int32_t mode) {
    static_cast<void>(time);  // the swarm advances per call, never by the clock
    advance(frame, source, spectrum, mode, best_vector_path());
    blur_feedback(frame, source, 1.0f);
}

template <class Draws>
void BasicLineSwarm<Draws>::update_and_feed_source(std::uint32_t* frame, std::uint32_t* source,
                                                   const float* spectrum, std::int32_t time,
                                                   std::int32_t mode,
                                                   const SourceFeedbackStep& feedback) {
    update_and_feed_source_on(best_vector_path(), frame, source, spectrum, time, mode, feedback);
}

template <class Draws>
void BasicLineSwarm<Draws>::update_and_feed_source_on(VectorPath path, std::uint32_t* frame,
                                                      std::uint32_t* source, const float* spectrum,
                                                      std::int32_t time, std::int32_t mode,
                                                      const SourceFeedbackStep& feedback) {
    if constexpr (kFastPaths) {
        if (typeid(*this) == typeid(BasicLineSwarm) && width == kFrameWidth &&
            height == kFrameHeight) {
            advance(frame, source, spectrum, mode, path);
            blur_feedback_then_feed_source_on(path, frame, source, cursor, feedback);
            return;
        }
    }
    update(frame, source, spectrum, time, mode);
    if (feedback.flash) {
        flash_source(source, frame);
    }
    update_letterbox_bars(source, frame, feedback.elapsed_ms, feedback.top_bar,
                          feedback.bottom_bar);
}

// Everything update does before its tail blur: the level, then the segment loop of the mode.
template <class Draws>
void BasicLineSwarm<Draws>::advance(std::uint32_t* frame, const std::uint32_t* source,
                                    const float* spectrum, std::int32_t mode, VectorPath path) {
    update_level(spectrum);
    switch (mode) {
        case 0:
            update_bursting(frame, source, path);
            break;
        case 1:
            update_replacing(frame, source, false);
            break;
        case 2:
            update_replacing(frame, source, true);
            fade_test(frame);
            break;
        default:
            update_scattering(frame, source);
            fade_test(frame);
            break;
    }
}

// The blur operations: the vector passes for LineSwarm, the straightforward ones otherwise
// (the two give the same frame and cursor).
template <class Draws>
void BasicLineSwarm<Draws>::blur_overlay(std::uint32_t* frame, const std::uint32_t* source,
                                         float factor) {
    if constexpr (kFastPaths) {
        blur_overlay_pass_fast(frame, source, width, height, factor, cursor);
    } else {
        blur_overlay_pass(frame, source, width, height, factor, cursor);
    }
}

template <class Draws>
void BasicLineSwarm<Draws>::blur_accumulate(std::uint32_t* frame, const std::uint32_t* source,
                                            float) {
    if constexpr (kFastPaths) {
        blur_accumulate_pass_fast(frame, source, width, height, cursor);
    } else {
        blur_accumulate_pass(frame, source, width, height, cursor);
    }
}

template <class Draws>
void BasicLineSwarm<Draws>::blur_feedback(std::uint32_t* frame, const std::uint32_t* source,
                                          float factor) {
    if constexpr (kFastPaths) {
        blur_feedback_pass_fast(frame, source, width, height, factor, cursor);
    } else {
        blur_feedback_pass(frame, source, width, height, factor, cursor);
    }
}

template <class Draws>
void BasicLineSwarm<Draws>::draw_line(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                      std::int32_t y2, std::int32_t, std::uint32_t* frame,
                                      const std::uint32_t* source) {
    rasterise_line(x1, y1, x2, y2, width, height, frame, source);
}

// level = float(spectrum[500] * 3 + spectrum[12] * 4), capped at 1.0 when the sum is above 1.0.
template <class Draws>
void BasicLineSwarm<Draws>::update_level(const float* spectrum) {
    const double sum =
        static_cast<double>(spectrum[500]) * 3.0 + static_cast<double>(spectrum[12]) * 4.0;
    level = store_float(sum);
    if (sum > 1.0) {
        level = 1.0f;
    }
}

// Mode 0: from the last segment to the first, kick while a burst is pending, draw, jitter;
// then the burst test.
template <class Draws>
void BasicLineSwarm<Draws>::update_bursting(std::uint32_t* frame, const std::uint32_t* source,
                                            VectorPath path) {
    if constexpr (kFastPaths) {
        // The fast loop calls the rasteriser directly instead of through the table. That is the
        // same call only while this object is exactly a LineSwarm: a derived class might
        // override draw_line, and then it takes this straightforward loop.
        if (typeid(*this) == typeid(BasicLineSwarm)) {
            update_bursting_fast(frame, source, path);
            return;
        }
    }
    static_cast<void>(path);
    for (std::int32_t i = count - 1; i >= 0; --i) {
        Segment& s = segments[i];
        if (burst > 0) {
            kick(s);
        }
        draw_segment(s, frame, source);
        jitter(s);
    }
    burst_test();
}

// Modes 1 and 2: draw, jitter, and re-place a segment whose extent has collapsed (dx < 1 in x;
// with in_y also dy < 1 in y). Note dx < 1 also holds for the out-of-range extent INT32_MIN.
template <class Draws>
void BasicLineSwarm<Draws>::update_replacing(std::uint32_t* frame, const std::uint32_t* source,
                                             bool in_y) {
    for (std::int32_t i = count - 1; i >= 0; --i) {
        Segment& s = segments[i];
        draw_segment(s, frame, source);
        const Extents e = jitter(s);
        if (e.dx < 1) {
            s.x1 = random_x();
            s.x2 = random_x();
        }
        if (in_y && e.dy < 1) {
            s.y1 = random_y();
            s.y2 = random_y();
        }
    }
}

// Any other mode: draw each segment, then throw it to a new random place.
template <class Draws>
void BasicLineSwarm<Draws>::update_scattering(std::uint32_t* frame, const std::uint32_t* source) {
    for (std::int32_t i = count - 1; i >= 0; --i) {
        Segment& s = segments[i];
        draw_segment(s, frame, source);
        s.x1 = random_x();
        s.y1 = random_y();
        s.x2 = random_x();
        s.y2 = random_y();
    }
}

// One draw r: h = trunc(r/2^15 * burst - burst div 2) moves the start by (+h, -h) and the end by
// (-h, +h); then one segment less is pending.
template <class Draws>
void BasicLineSwarm<Draws>::kick(Segment& s) {
    const std::int32_t r = draws_.next();
    const std::int32_t h = trunc_to_int32(fraction(r) * burst - static_cast<double>(burst / 2));
    s.x1 = store_float(static_cast<double>(s.x1) + h);
    s.y1 = store_float(static_cast<double>(s.y1) - h);
    s.x2 = store_float(static_cast<double>(s.x2) - h);
    s.y2 = store_float(static_cast<double>(s.y2) + h);
    burst -= 1;
}

template <class Draws>
void BasicLineSwarm<Draws>::draw_segment(const Segment& s, std::uint32_t* frame,
                                         const std::uint32_t* source) {
    draw_line(trunc_to_int32(s.x1), trunc_to_int32(s.y1), trunc_to_int32(s.x2),
              trunc_to_int32(s.y2), 0xFFFFFF, frame, source);
}

// Moves each coordinate by (fraction * extent - half extent), one draw each, in the order
// x1, y1, x2, y2; the extents are taken before the move. Returns them.
template <class Draws>
typename BasicLineSwarm<Draws>::Extents BasicLineSwarm<Draws>::jitter(Segment& s) {
    const std::int32_t dx = abs_wrap(trunc_difference_to_int32(s.x1, s.x2));
    const std::int32_t dy = abs_wrap(trunc_difference_to_int32(s.y1, s.y2));
    const double hx = dx / 2;  // integer division, toward zero
    const double hy = dy / 2;
    s.x1 = store_float(static_cast<double>(s.x1) + (fraction(draws_.next()) * dx - hx));
    s.y1 = store_float(static_cast<double>(s.y1) + (fraction(draws_.next()) * dy - hy));
    s.x2 = store_float(static_cast<double>(s.x2) - (fraction(draws_.next()) * dx - hx));
    s.y2 = store_float(static_cast<double>(s.y2) - (fraction(draws_.next()) * dy - hy));
    return {dx, dy};
}

// v = trunc(level * 120); one draw r; when r/2^15 * v > threshold: threshold += 0.02 and a second
// draw r' sets burst = trunc(r'/2^15 * 16), 0..15.
template <class Draws>
void BasicLineSwarm<Draws>::burst_test() {
    const std::int32_t v = trunc_to_int32(static_cast<double>(level) * 120.0);
    const std::int32_t r = draws_.next();
    if (fraction(r) * v > threshold) {
        threshold += 0.02;
        burst = trunc_to_int32(fraction(draws_.next()) * 16.0);
    }
}

// v = trunc(level * 100); one draw r; when r/2^15 * v > threshold: fade the frame, threshold +=
// 0.01.
template <class Draws>
void BasicLineSwarm<Draws>::fade_test(std::uint32_t* frame) {
    const std::int32_t v = trunc_to_int32(static_cast<double>(level) * 100.0);
    const std::int32_t r = draws_.next();
    if (fraction(r) * v > threshold) {
        fade_frame(frame, width, height, cursor);
        threshold += 0.01;
    }
}

template <class Draws>
float BasicLineSwarm<Draws>::random_x() {
    return store_float(fraction(draws_.next()) * width);
}

template <class Draws>
float BasicLineSwarm<Draws>::random_y() {
    return store_float(fraction(draws_.next()) * height);
}

}  // namespace tessora
