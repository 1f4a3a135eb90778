// The null port's file names (port/file_names.h): no file system. The arguments are passed on as
// given, since they need none.
#include "port/file_names.h"

#include <cerrno>

namespace tessora::platform {

std::FILE* open_file(const std::string&, const char*) {
    errno = ENOSYS;
    return nullptr;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

bool can_write_into(const std::string&) {
    errno = ENOSYS;
    return false;
}

bool seek_file(std::FILE*, std::uint64_t) {
    errno = ENOSYS;
    return false;
}

std::int64_t file_length(std::FILE*) {
    errno = ENOSYS;
    return -1;
}

bool is_regular_file(const std::string&) {
    return false;
}

}  // namespace tessora::platform
