// How tessora-render's standard streams carry frames: called once by its main, before any output.
// POSIX (platform/posix/posix_standard_streams.cpp): SIGPIPE is ignored, so a closed pipe on
// --raw - is reported as a write error instead of a silent death. Windows
// (platform/win32/win32_standard_streams.cpp): standard output is switched to binary, so the C
// library never turns a 0x0A byte of a frame into 0D 0A.
#pragma once

namespace tessora {

void prepare_standard_streams();

}  // namespace tessora
