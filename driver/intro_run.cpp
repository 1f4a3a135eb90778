// One run of the intro without clock, display or keys (see intro_run.h).
#include "driver/intro_run.h"

#include "assets/embedded_images.h"
#include "assets/pcx.h"
#include "assets/stream.h"
#include "base/intro_sizes.h"

namespace tessora {

// Holds one run's steps: the embedded images are decoded into the run's buffers, the font is
// prepared from the decoded strip, the swarm is initialised, and each pass then hands these same
// objects to the frame pass. start() must come before the first pass, since the passes draw from
// what it fills.
void IntroRun::prepare_assets() {
    Stream* picture = open_memory_stream(embedded_picture, kEmbeddedPictureSize);
    if (picture != nullptr) {
        decode_pcx(picture, kFrameWidth, kFrameHeight, buffers.source);
        delete picture;
    }
    // A null stream skips the decoding and leaves the buffer as it was; an opened one is owned
    // here and deleted after use.
    Stream* strip = open_memory_stream(embedded_font_strip, kEmbeddedFontStripSize);
    if (strip != nullptr) {
        decode_pcx(strip, kStripWidth, kStripHeight, buffers.font_strip);
        delete strip;
    }
    font.set_dimensions(kFrameWidth, kFrameHeight, kStripWidth, kStripHeight);
    font.init(buffers.font_strip);
}

void IntroRun::start_swarm() {
    swarm.init(kFrameWidth, kFrameHeight);
}

void IntroRun::start() {
    prepare_assets();
    start_swarm();
}

void IntroRun::pass(std::int32_t elapsed_ms, const BarFlags& bars, FlashLimiter* limiter) {
    run_frame_pass(swarm, font, buffers, bars, elapsed_ms, limiter);
}

void IntroRun::pass_on(VectorPath path, std::int32_t elapsed_ms, const BarFlags& bars,
                       FlashLimiter* limiter) {
    run_frame_pass_on(path, swarm, font, buffers, bars, elapsed_ms, limiter);
}

}  // namespace tessora
