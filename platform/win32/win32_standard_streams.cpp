// prepare_standard_streams on Windows (see port/standard_streams.h): standard output in binary
// mode (no newline translation).
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "port/standard_streams.h"

namespace tessora {

void prepare_standard_streams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

bool standard_error_is_terminal() {
    return ::_isatty(2) != 0;
}

}  // namespace tessora
