// How a run of the intro looks to a viewer, measured frame by frame: flashes and whether the end
// title reads; used by tessora-frame-stats and its tests.
//
// Flashes. A frame's brightness is its mean relative luminance: each pixel's 0x00RRGGBB (the
// top byte is not shown) linearised from sRGB and weighted 0.2126 R + 0.7152 G + 0.0722 B, so
// black is 0 and white 1. A light/dark transition is a step between two consecutive frames that
// changes it by kTransitionStep or more (WCAG 2.3.1 counts a flash as a pair of opposing
// transitions, so three flashes a second are at most six transitions). TransitionCounter keeps
// the worst count in any second (fps consecutive steps).
//
// The title. Its ink is the set of pixels the intro's title drawing covers; its surround the
// pixels within kSurroundRadius of the ink that are not ink. The title reads in a frame when the
// contrast ratio (L1 + 0.05) / (L2 + 0.05) between the ink's luminance (pure red, 0.2126) and the
// surround's mean luminance is at least kReadableContrast (3:1, WCAG's minimum for large text).
// Luminance alone, on purpose: red ink on an equally bright green counts as not reading.
#pragma once

#include <cstdint>
#include <vector>

namespace tessora {

inline constexpr double kTransitionStep = 0.1;    // change of mean relative luminance, 0..1
inline constexpr double kReadableContrast = 3.0;  // contrast ratio, 1..21
inline constexpr int kSurroundRadius = 4;         // pixels around the ink (Chebyshev distance)

// Relative luminance (0..1) of a 0x00RRGGBB pixel; the top byte is ignored.
double pixel_luminance(std::uint32_t pixel);

// Mean relative luminance of `count` pixels.
double mean_luminance(const std::uint32_t* pixels, std::size_t count);

// WCAG contrast ratio of two relative luminances, >= 1.
double contrast_ratio(double a, double b);

// Counts transitions over a run of frames fed one at a time, in order.
class TransitionCounter {
  public:
    explicit TransitionCounter(int fps) : fps_(fps) {}

    // The next frame's mean luminance.
    void add(double luminance);

    std::int64_t frames() const { return frames_; }
    std::int64_t transitions() const { return total_; }  // over the whole run
    int worst_second() const { return worst_; }          // most in any fps consecutive steps
    std::int64_t worst_second_from() const { return worst_from_; }  // first frame of that second

  private:
    int fps_;
    std::int64_t frames_ = 0;
    double last_ = 0.0;
    std::vector<bool> steps_;  // whether the step into frame n was a transition
    int in_window_ = 0;
    std::int64_t total_ = 0;
    int worst_ = 0;
    std::int64_t worst_from_ = 0;
};

// Where the title stands in a width x height frame.
struct TitleArea {
    std::vector<std::size_t> ink;       // pixel indices the title covers
    std::vector<std::size_t> surround;  // non-ink pixels within kSurroundRadius of the ink
};

// Finds the title's pixels: those a drawing of the title turned from 0 to 0xFF0000 in `drawn`.
TitleArea find_title_area(const std::vector<std::uint32_t>& drawn, int width, int height);

// The title's contrast ratio in `frame` (ink luminance against the surround's mean).
double title_contrast(const std::uint32_t* frame, const TitleArea& area);

}  // namespace tessora
