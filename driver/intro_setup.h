// The intro's portable start-up steps (images, font, swarm); used by the intro and tessora-render.
#pragma once

#include "driver/frame_pass.h"

namespace tessora {

// Start-up steps 2 to 4: decodes the embedded picture into buffers.source (grey levels 0..255)
// and the embedded font strip into buffers.font_strip, then set_dimensions(640, 480, 600, 19)
// and init(strip) of the font. The two memory streams are freed once decoded (the intro may
// keep them instead; they are not used again). Nothing is reported: the images are part of the
// program. Call once, before the first frame pass.
void prepare_intro_assets(IntroBuffers& buffers, BitmapFont& font);

// Start-up step 13: init(640, 480) of a freshly constructed swarm (its first 12000 draws).
void start_swarm(LineSwarm& swarm);

}  // namespace tessora
