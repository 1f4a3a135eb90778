// prepare_standard_streams on POSIX systems (see render/standard_streams.h): a closed pipe is a
// write error, not SIGPIPE.
#include <csignal>

#include "render/standard_streams.h"

namespace tessora {

void prepare_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tessora
