// The null port's output files (port/output_files.h): none can be made, and no name is a device.
#include "port/output_files.h"

namespace tessora {

std::FILE* create_new_file(const std::string&) {
    errno = ENOSYS;
    return nullptr;
}

bool names_system_device(const std::string&) {
    return false;
}

bool names_own_descriptor(const std::string&) {
    return false;
}

}  // namespace tessora
