// Renders the intro without a display, at a fixed rate, into tessora-render's outputs: start-up,
// passes, outputs; called by its main.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/run_timeline.h"
#include "render/render_options.h"

namespace tessora {

enum ExitCode : int {
    exit_success = 0,
    exit_io_error = 1,
    exit_usage_error = 2,
    exit_interrupted = 130,
    exit_output_closed = 141  // 128 + SIGPIPE: what a shell reports for a filter whose reader left
};

// Passes of a run with these options: frames when given, else passes_of_whole_run(fps)
// (base/run_timeline.h): up to and including the first pass whose elapsed time reaches 118000 ms.
std::int64_t passes_of_run(const RenderOptions& options);

// Performs the intro's start-up and the run; reports failures as one line on stderr (and, at
// most, one line of warning about the music before). Every output is checked before the music
// is decoded and before the first pass, and music that --music names but that gives nothing is
// refused then too; a run that fails or is interrupted removes what it wrote and leaves the
// user's earlier files as they were. When none of --music, --silent and --spectrum is given, the
// music is tess.ogg from the first of `music_places` that has it (driver/music_search.h); without
// it the run is silent and says where it looked. Returns an ExitCode.
int render_intro(const RenderOptions& options, const std::vector<std::string>& music_places);

}  // namespace tessora
