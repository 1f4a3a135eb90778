// The render loop of tessora-render: start-up, passes, outputs; called by its main.
#pragma once

#include <cstdint>

#include "base/run_timeline.h"
#include "render/render_options.h"

namespace tessora {

enum ExitCode : int {
    exit_success = 0,
    exit_io_error = 1,
    exit_usage_error = 2,
    exit_interrupted = 130
};

// The music a run takes when none of --music, --silent and --spectrum is given, from the
// working directory; without it the run is silent and says so in one line.
inline constexpr const char* kDefaultMusicFile = "tess.ogg";

// Passes of a run with these options: frames when given, else passes_of_whole_run(fps)
// (base/run_timeline.h): up to and including the first pass whose elapsed time reaches 118000 ms.
std::int64_t passes_of_run(const RenderOptions& options);

// Performs the intro's start-up and the run; reports failures as one line on stderr (and, at
// most, one line of warning about the music before). Every output is checked before the music
// is decoded and before the first pass; a run that fails or is interrupted removes what it
// wrote. Returns an ExitCode.
int run_render(const RenderOptions& options);

}  // namespace tessora
