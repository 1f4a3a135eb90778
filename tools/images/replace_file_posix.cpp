// replace_file for POSIX systems: rename(2) replaces the destination atomically.
#include "tools/images/replace_file.h"

#include <cstdio>

namespace tessora {

bool replace_file(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}

}  // namespace tessora
