// replace_file for POSIX systems: rename(2) replaces the destination atomically.
#include "port/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tessora {

bool replace_file(const char* from, const char* to, std::string* why) {
    if (std::rename(from, to) == 0) return true;
    if (why != nullptr) *why = std::strerror(errno);
    return false;
}

}  // namespace tessora
