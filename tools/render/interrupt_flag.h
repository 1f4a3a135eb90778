// Ctrl-C and termination requests for tessora-render: caught, remembered, acted on between passes.
//
// main installs the handler once; the render loop asks `interrupt_requested` after each pass and
// then abandons its outputs (removing what it wrote) instead of dying with half a file on disk.
// The handler does not restart interrupted system calls, so a write blocked on a full pipe
// returns early and the loop gets to look.
#pragma once

namespace tessora {

// Catches SIGINT, SIGTERM and SIGHUP for the rest of the process.
void install_interrupt_handler();

// Whether one of them has arrived; `signal_number` receives which (0 when none).
bool interrupt_requested(int* signal_number = nullptr);

}  // namespace tessora
