// The null port's program path (port/executable_path.h): unknown.
#include "port/executable_path.h"

namespace tessora::platform {

std::string executable_directory() {
    return "";
}

}  // namespace tessora::platform
