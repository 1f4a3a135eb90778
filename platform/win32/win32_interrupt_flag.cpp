// Ctrl-C and termination requests on Windows (see interrupt_flag.h): a console
// control handler, which Windows runs on a thread of its own.
//
// The console closing, logoff and shutdown differ from Ctrl-C: the system ends the process as soon
// as the handler returns (or when its own time limit passes, 5 s for a closing console). Had the
// handler returned at once, tessora-render would have died with its NAME.partial-RANDOM files (up
// to tens of megabytes) left behind. So for those the handler only remembers the request and
// then never returns: the program's thread sees the request between passes, abandons its outputs
// and ends the process, which ends this thread too; a program that cannot get there in time is
// ended by the system's limit as before.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "port/interrupt_flag.h"

namespace tessora {
namespace {

std::atomic<int> caught_signal{0};

BOOL WINAPI remember(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            caught_signal = SIGINT;
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            caught_signal = SIGTERM;
            Sleep(INFINITE);  // until the program has cleaned up and ended the process
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void install_interrupt_handler() {
    SetConsoleCtrlHandler(remember, TRUE);
}

bool interrupt_requested(int* signal_number) {
    const int caught = caught_signal;
    if (signal_number != nullptr) {
        *signal_number = caught;
    }
    return caught != 0;
}

}  // namespace tessora
