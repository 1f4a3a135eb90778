// How tessora-render's standard streams carry frames and messages: prepare_standard_streams is
// called once by its main, before any output. POSIX
// (platform/posix/posix_standard_streams.cpp): SIGPIPE is ignored, so a closed pipe on --raw -
// is seen as a write error (EPIPE), after which the run ends quietly, and a closed pipe to
// ffmpeg is seen the same way. Windows (platform/win32/win32_standard_streams.cpp): standard
// output is switched to binary, so the C library never turns a 0x0A byte of a frame into 0D 0A.
#pragma once

namespace tessora {

void prepare_standard_streams();

// Whether standard error is a terminal (the progress bar is drawn only there).
bool standard_error_is_terminal();

}  // namespace tessora
