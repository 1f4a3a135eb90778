// Flash and title measurements of rendered frames (see frame_stats.h).
#include "tools/frames/frame_stats.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessora {
namespace {

// Linear light of each 8-bit sRGB level.
const std::array<double, 256>& linear_levels() {
    // Built once, on the first call, so std::pow runs 256 times in all and not three times for
    // each pixel measured.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<std::size_t>(i)] =
                c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

}  // namespace

double pixel_luminance(std::uint32_t pixel) {
    const auto& lin = linear_levels();
    return 0.2126 * lin[(pixel >> 16) & 0xFF] + 0.7152 * lin[(pixel >> 8) & 0xFF] +
           0.0722 * lin[pixel & 0xFF];
}

double mean_luminance(const std::uint32_t* pixels, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += pixel_luminance(pixels[i]);
    // An empty run counts as black, which avoids dividing by zero.
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

// The arguments may come in either order. The 0.05 keeps the divisor above zero: white on black
// gives 1.05 / 0.05 = 21.
double contrast_ratio(double a, double b) {
    const double hi = std::max(a, b);
    const double lo = std::min(a, b);
    return (hi + 0.05) / (lo + 0.05);
}

void TransitionCounter::add(double luminance) {
    // The first frame has no predecessor; without the frames_ test a bright one would count as a
    // step up from the initial 0.
    const bool step = frames_ > 0 && std::fabs(luminance - last_) >= kTransitionStep;
    last_ = luminance;
    steps_.push_back(step);
    ++frames_;
    total_ += step ? 1 : 0;
    in_window_ += step ? 1 : 0;
    // The second ending at this frame holds the steps into its fps frames.
    if (frames_ > fps_) in_window_ -= steps_[static_cast<std::size_t>(frames_ - 1 - fps_)] ? 1 : 0;
    // Strictly greater, so among equal seconds the earliest is kept.
    if (in_window_ > worst_) {
        worst_ = in_window_;
        worst_from_ = std::max<std::int64_t>(0, frames_ - fps_);
    }
}

TitleArea find_title_area(const std::vector<std::uint32_t>& drawn, int width, int height) {
    TitleArea area;
    std::vector<bool> ink(drawn.size(), false);
    // All ink is marked before any surround is gathered, so a neighbour that is ink further on is
    // not mistaken for surround.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == 0xFF0000u) {
            ink[i] = true;
            area.ink.push_back(i);
        }
    }
    std::vector<bool> near(drawn.size(), false);
    for (std::size_t i : area.ink) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(width));
        const int y = static_cast<int>(i / static_cast<std::size_t>(width));
        for (int dy = -kSurroundRadius; dy <= kSurroundRadius; ++dy) {
            for (int dx = -kSurroundRadius; dx <= kSurroundRadius; ++dx) {
                const int u = x + dx;
                const int v = y + dy;
                if (u < 0 || v < 0 || u >= width || v >= height) continue;
                const auto k = static_cast<std::size_t>(v) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(u);
                // near lets each pixel in once though many ink pixels reach it, so the mean is not
                // weighted. A lone ink pixel far from the edges gets 9 * 9 - 1 = 80.
                if (!ink[k] && !near[k]) {
                    near[k] = true;
                    area.surround.push_back(k);
                }
            }
        }
    }
    std::sort(area.surround.begin(), area.surround.end());
    return area;
}

double title_contrast(const std::uint32_t* frame, const TitleArea& area) {
    // 1.0 is the ratio of equal luminances, below kReadableContrast, so a missing title counts as
    // not reading.
    if (area.ink.empty() || area.surround.empty()) return 1.0;
    double ink = 0.0;
    for (std::size_t i : area.ink) ink += pixel_luminance(frame[i]);
    ink /= static_cast<double>(area.ink.size());
    double around = 0.0;
    for (std::size_t i : area.surround) around += pixel_luminance(frame[i]);
    around /= static_cast<double>(area.surround.size());
    return contrast_ratio(ink, around);
}

}  // namespace tessora
