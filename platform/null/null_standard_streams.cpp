// The null port's standard streams (port/standard_streams.h): nothing to prepare, no terminal.
#include "port/standard_streams.h"

namespace tessora {

void prepare_standard_streams() {}

bool standard_error_is_terminal() {
    return false;
}

}  // namespace tessora
