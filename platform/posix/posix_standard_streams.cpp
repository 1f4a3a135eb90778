// prepare_standard_streams on POSIX systems (see port/standard_streams.h): a closed pipe is a
// write error, not SIGPIPE.
#include <csignal>
#include <unistd.h>

#include "port/standard_streams.h"

namespace tessora {

void prepare_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool standard_error_is_terminal() {
    return ::isatty(2) == 1;
}

}  // namespace tessora
