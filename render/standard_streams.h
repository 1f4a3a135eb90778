// How tessora-render's standard streams carry frames: called once by its main, before any output.
// POSIX (standard_streams_posix.cpp): SIGPIPE is ignored, so a closed pipe on --raw - is reported
// as a write error instead of a silent death. Windows (standard_streams_win32.cpp): standard
// output is switched to binary, so the C library never turns a 0x0A byte of a frame into 0D 0A.
#pragma once

namespace tessora {

void prepare_standard_streams();

}  // namespace tessora
