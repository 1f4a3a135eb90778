// The null port's interrupts (port/interrupt_flag.h): nothing to catch, so none ever arrives.
#include "port/interrupt_flag.h"

namespace tessora {

void install_interrupt_handler() {}

bool interrupt_requested(int* signal_number) {
    if (signal_number != nullptr) *signal_number = 0;
    return false;
}

}  // namespace tessora
