// One run of the intro without clock, display or keys (see intro_state.h).
#include "driver/intro_state.h"

#include "assets/embedded_images.h"
#include "assets/pcx.h"
#include "assets/stream.h"
#include "base/intro_sizes.h"

namespace tessora {

// Keeps everything one run needs and drives it: start() decodes the images, prepares the font and
// initialises the swarm, then each pass records its time and renders into the same buffers. The
// swarm and buffers carry over from pass to pass, so passes depend on the ones before.
void IntroState::prepare_assets() {
    Stream* picture = open_memory_stream(embedded_picture, kEmbeddedPictureSize);
    if (picture != nullptr) {
        decode_pcx(picture, kFrameWidth, kFrameHeight, buffers.source);
        delete picture;
    }
    Stream* strip = open_memory_stream(embedded_font_strip, kEmbeddedFontStripSize);
    if (strip != nullptr) {
        decode_pcx(strip, kStripWidth, kStripHeight, buffers.font_strip);
        delete strip;
    }
    // Dimensions and decoded strip must both be in place before init.
    font.set_dimensions(kFrameWidth, kFrameHeight, kStripWidth, kStripHeight);
    font.init(buffers.font_strip);
}

void IntroState::start_swarm() {
    swarm.init(kFrameWidth, kFrameHeight);
}

void IntroState::start() {
    prepare_assets();
    start_swarm();
}

void IntroState::pass(std::int32_t elapsed_ms, const BarFlags& bars, FlashLimiter* limiter) {
    // The parameter hides the member of the same name, so this-> is needed to store the time of
    // the latest pass.
    this->elapsed_ms = elapsed_ms;
    run_frame_pass(swarm, font, buffers, bars, elapsed_ms, limiter);
}

void IntroState::pass_on(VectorPath path, std::int32_t elapsed_ms, const BarFlags& bars,
                         FlashLimiter* limiter) {
    // Recorded here too, so the stored time is right whichever of the two pass methods ran last.
    this->elapsed_ms = elapsed_ms;
    run_frame_pass_on(path, swarm, font, buffers, bars, elapsed_ms, limiter);
}

}  // namespace tessora
