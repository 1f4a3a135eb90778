// Ctrl-C and termination requests on POSIX systems (see interrupt_flag.h).
#include <atomic>
#include <csignal>
#include <initializer_list>

#include "port/interrupt_flag.h"

namespace tessora {
namespace {

// Written by the handler on whichever thread the signal lands, read by the program's thread.
std::atomic<int> caught_signal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

void remember(int signal_number) {
    caught_signal.store(signal_number, std::memory_order_relaxed);
}

}  // namespace

void install_interrupt_handler() {
    struct sigaction action {};
    action.sa_handler = remember;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocked reads, writes and opens return with EINTR
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the starting process ignored stays ignored: nohup's SIGHUP, a background
        // job's SIGINT. Only a signal at its default gets the handler.
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal_number, &action, nullptr);
    }
}

bool interrupt_requested(int* signal_number) {
    const int caught = caught_signal.load(std::memory_order_relaxed);
    if (signal_number != nullptr) {
        *signal_number = caught;
    }
    return caught != 0;
}

}  // namespace tessora
