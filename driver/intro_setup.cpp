// The intro's portable start-up steps (see intro_setup.h).
#include "driver/intro_setup.h"

#include "assets/embedded_images.h"
#include "assets/pcx.h"
#include "assets/stream.h"

namespace tessora {

// Fills the caller's buffers from the embedded images and prepares the font, while the swarm is
// started separately. The font comes last because init is given the strip decoded just before it.
void prepare_intro_assets(IntroBuffers& buffers, BitmapFont& font) {
    Stream* picture = open_memory_stream(embedded_picture, embedded_picture_size);
    if (picture != nullptr) {
        decode_pcx(picture, kFrameWidth, kFrameHeight, buffers.source);
        delete picture;
    }
    // The stream is owned here; a null one leaves font_strip unchanged, and the font is still
    // initialised from it.
    Stream* strip = open_memory_stream(embedded_font_strip, embedded_font_strip_size);
    if (strip != nullptr) {
        decode_pcx(strip, kStripWidth, kStripHeight, buffers.font_strip);
        delete strip;
    }
    font.set_dimensions(kFrameWidth, kFrameHeight, kStripWidth, kStripHeight);
    font.init(buffers.font_strip);
}

void start_swarm(LineSwarm& swarm) {
    swarm.init(kFrameWidth, kFrameHeight);
}

}  // namespace tessora
