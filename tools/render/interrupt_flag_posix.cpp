// Ctrl-C and termination requests for tessora-render on POSIX systems (see interrupt_flag.h).
#include "tools/render/interrupt_flag.h"

#include <csignal>
#include <initializer_list>

namespace tessora {
namespace {

volatile std::sig_atomic_t caught_signal = 0;

void remember(int signal_number) {
    caught_signal = signal_number;
}

}  // namespace

void install_interrupt_handler() {
    struct sigaction action {};
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocked writes return with EINTR
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal_number, &action, nullptr);
    }
}

bool interrupt_requested(int* signal_number) {
    const int caught = caught_signal;
    if (signal_number != nullptr) {
        *signal_number = caught;
    }
    return caught != 0;
}

}  // namespace tessora
