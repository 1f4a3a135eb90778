// Ctrl-C and termination requests on Windows (see interrupt_flag.h): a console
// control handler, which Windows runs on a thread of its own.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "platform/interrupt_flag.h"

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
