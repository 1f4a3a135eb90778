// The intro's four option flags, owned by the driver; read and written by the launcher's dialog
// procedure and the frame loop.
#pragma once

#include "driver/frame_pass.h"

namespace tessora {

struct IntroOptions {
    bool fullscreen = true;  // full-screen (on) or windowed display; settled by the launcher
    bool sound = true;       // music heard (on) or muted; settled by the launcher
    BarFlags bars;  // top bar on, bottom bar off; flipped by the Up and Down keys during the run
};

// The process's one set of options. The driver resets it to the defaults as the first step of a
// run; the launcher's dialog procedure reads and writes it while the launcher is open. Lives for
// the whole process; single-threaded.
IntroOptions& intro_options();

}  // namespace tessora
