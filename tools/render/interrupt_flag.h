// Ctrl-C and termination requests for tessora-render: caught, remembered, acted on between passes.
//
// main installs the handler once; the render loop asks `interrupt_requested` after each pass and
// then abandons its outputs (removing what it wrote) instead of dying with half a file on disk.
// The handler does not restart interrupted system calls, so a write blocked on a full pipe
// returns early and the loop gets to look. One file per system: interrupt_flag_posix.cpp
// (sigaction) and interrupt_flag_win32.cpp (a console control handler: Ctrl-C, Ctrl-Break and the
// console closing count as SIGINT, SIGINT and SIGTERM).
#pragma once

namespace tessora {

// Catches SIGINT, SIGTERM and SIGHUP (their console events on Windows) for the rest of the process.
void install_interrupt_handler();

// Whether one of them has arrived; `signal_number` receives which (0 when none).
bool interrupt_requested(int* signal_number = nullptr);

}  // namespace tessora
