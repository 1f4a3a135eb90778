// The render loop of tessora-render: start-up, passes, outputs; called by its main.
#pragma once

#include <cstdint>

#include "tools/render/render_options.h"

namespace tessora {

enum ExitCode : int { exit_success = 0, exit_io_error = 1, exit_usage_error = 2 };

// Elapsed time of pass n: n * 1000 / fps (integer division), as the intro's signed 32-bit clock
// reads it (wrapping modulo 2^32 far beyond any real run).
int32_t elapsed_of_pass(int64_t pass, int32_t fps);

// Passes of a run with these options: frames when given, else up to and including the first pass
// whose elapsed time reaches 118000 ms (7081 passes at 60 fps).
int64_t passes_of_run(const RenderOptions& options);

// Performs the intro's start-up and the run; reports failures as one line on stderr.
// Returns an ExitCode.
int run_render(const RenderOptions& options);

}  // namespace tessora
