// tessora-frame-stats: reads a rendered run of the intro and reports its light/dark transitions and
// how well the end title reads.
//
//   tessora-render --raw - | tessora-frame-stats [--fps F]
// Standard input: 640 x 480 little-endian uint32 words per frame, frame n at n / F seconds
// (default 60), as tessora-render --raw writes them; nothing is stored but one frame.
// Prints the run's worst second of transitions (frame_stats.h), the share of title frames that
// read, and the worst title frames. Exit status 0, or 2 on bad usage, 1 on a short last frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/run_timeline.h"
#include "driver/intro_state.h"
#include "tools/frames/frame_stats.h"

namespace {

constexpr std::size_t kPixels =
    static_cast<std::size_t>(tessora::kFrameWidth) * tessora::kFrameHeight;

// The title's pixels, found by drawing it with the intro's own font into an empty frame.
tessora::TitleArea intro_title_area() {
    auto intro = std::make_unique<tessora::IntroState>();
    intro->prepare_assets();
    std::vector<std::uint32_t> drawn(kPixels, 0u);
    tessora::draw_title(intro->font, intro->buffers.font_strip, drawn.data());
    return tessora::find_title_area(drawn, tessora::kFrameWidth, tessora::kFrameHeight);
}

}  // namespace

int main(int argc, char** argv) {
    int fps = tessora::kDefaultPassesPerSecond;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fps" && i + 1 < argc) {
            fps = std::atoi(argv[++i]);
        } else {
            fps = 0;
            break;
        }
    }
    if (fps < 1) {
        std::fprintf(stderr, "usage: tessora-render --raw - | tessora-frame-stats [--fps F]\n");
        return 2;
    }
    const tessora::TitleArea title = intro_title_area();
    std::vector<std::uint32_t> frame(kPixels);
    tessora::TransitionCounter transitions(fps);
    std::int64_t title_frames = 0, title_reads = 0;
    std::vector<double> contrasts;
    std::vector<int> per_second;  // transitions in each calendar second
    double last = 0.0;
    for (std::int64_t n = 0;; ++n) {
        const std::size_t got = std::fread(frame.data(), sizeof(std::uint32_t), kPixels, stdin);
        if (got == 0) break;
        if (got != kPixels) {
            std::fprintf(stderr, "tessora-frame-stats: frame %lld is short\n",
                         static_cast<long long>(n));
            return 1;
        }
        const double y = tessora::mean_luminance(frame.data(), kPixels);
        const auto second = static_cast<std::size_t>(n / fps);
        if (per_second.size() <= second) per_second.resize(second + 1, 0);
        if (n > 0 && std::fabs(y - last) >= tessora::kTransitionStep) ++per_second[second];
        last = y;
        transitions.add(y);
        if (tessora::elapsed_of_pass(n, fps) > tessora::kTitleAfterMs) {
            const double c = tessora::title_contrast(frame.data(), title);
            contrasts.push_back(c);
            ++title_frames;
            title_reads += c >= tessora::kReadableContrast ? 1 : 0;
        }
    }
    std::printf("frames: %lld at %d per second\n", static_cast<long long>(transitions.frames()),
                fps);
    std::printf(
        "light/dark transitions (mean luminance step >= %.2f): %lld; worst second %d "
        "(from frame %lld, %.2f s); goal at most 6\n",
        tessora::kTransitionStep, static_cast<long long>(transitions.transitions()),
        transitions.worst_second(), static_cast<long long>(transitions.worst_second_from()),
        static_cast<double>(transitions.worst_second_from()) / fps);
    std::printf("transitions per second:");
    for (std::size_t s = 0; s < per_second.size(); ++s) {
        if (s % 20 == 0) std::printf("\n  %3zu s:", s);
        std::printf(" %d", per_second[s]);
    }
    std::printf("\n");
    if (title_frames > 0) {
        std::vector<double> sorted = contrasts;
        std::sort(sorted.begin(), sorted.end());
        std::printf(
            "title: %lld frames, reads (contrast >= %.1f:1) in %lld = %.1f %%; contrast "
            "min %.2f, median %.2f\n",
            static_cast<long long>(title_frames), tessora::kReadableContrast,
            static_cast<long long>(title_reads),
            100.0 * static_cast<double>(title_reads) / static_cast<double>(title_frames),
            sorted.front(), sorted[sorted.size() / 2]);
        std::printf("title contrast per second:");
        const std::int64_t first = tessora::kTitleAfterMs * fps / 1000 + 1;
        for (std::size_t i = 0; i < contrasts.size(); i += static_cast<std::size_t>(fps)) {
            const std::int64_t n = first + static_cast<std::int64_t>(i);
            std::printf(" %.0fs:%.1f", static_cast<double>(n) / fps, contrasts[i]);
        }
        std::printf("\n");
    }
    return 0;
}
