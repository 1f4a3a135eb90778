// The null port's file replacement (port/replace_file.h): never possible.
#include "port/replace_file.h"

namespace tessora {

bool replace_file(const char*, const char*, std::string* why) {
    if (why != nullptr) *why = "the null port has no file system";
    return false;
}

}  // namespace tessora
