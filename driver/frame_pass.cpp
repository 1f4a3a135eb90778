// One pass of the intro's frame loop (see frame_pass.h).
#include "driver/frame_pass.h"

namespace tessora {
namespace {

// The trigger's thresholds, single precision, given by their bit patterns. (The builtin is what
// std::bit_cast is made of; the browser build's standard library does not offer the latter yet.)
constexpr float kQuietThreshold = __builtin_bit_cast(float, 0x3727C5ACu);  // 0.00001f
constexpr float kLoudThreshold = __builtin_bit_cast(float, 0x399D4952u);   // 0.0003f

constexpr char title[] = "tess";
// a fixed 20-pixel step, whatever the glyphs
constexpr std::int32_t kTitleX[] = {280, 300, 320, 340};
constexpr std::int32_t kTitleY = 230;

}  // namespace

bool flash_triggered(const float* spectrum) {
    if (spectrum[20] < kQuietThreshold) {
        return true;
    }
    // Like the level of the swarm, the sum of the two bins is a real computed in double precision;
    // only the threshold is single precision.
    const double loud = static_cast<double>(spectrum[20]) + static_cast<double>(spectrum[300]);
    return loud > static_cast<double>(kLoudThreshold);
}

void draw_title(const BitmapFont& font, const std::int32_t* strip, std::uint32_t* frame) {
    for (int i = 0; i < 4; ++i) {
        font.draw_char(kTitleX[i], kTitleY, title[i], strip, frame);
    }
}

void run_frame_pass(LineSwarm& swarm, const BitmapFont& font, IntroBuffers& buffers,
                    const BarFlags& bars, std::int32_t elapsed_ms, FlashLimiter* limiter) {
    run_frame_pass_on(best_vector_path(), swarm, font, buffers, bars, elapsed_ms, limiter);
}

void run_frame_pass_on(VectorPath path, LineSwarm& swarm, const BitmapFont& font,
                       IntroBuffers& buffers, const BarFlags& bars, std::int32_t elapsed_ms,
                       FlashLimiter* limiter) {
    // update in mode 0, the flash when triggered, then the bars: the swarm runs the three as one
    // sweep over the buffers (the update only reads the spectrum, so the trigger may be read
    // first).
    SourceFeedbackStep feedback;
    // The limiter hears only of passes that fire, so a quiet pass never counts against it.
    feedback.flash =
        flash_triggered(buffers.spectrum) && (limiter == nullptr || limiter->allow(elapsed_ms));
    feedback.elapsed_ms = elapsed_ms;
    feedback.top_bar = bars.top;
    feedback.bottom_bar = bars.bottom;
    swarm.update_and_feed_source_on(path, buffers.frame, buffers.source, buffers.spectrum,
                                    elapsed_ms, 0, feedback);
    if (elapsed_ms > kTitleAfterMs) {
        draw_title(font, buffers.font_strip, buffers.frame);
    }
}

}  // namespace tessora
