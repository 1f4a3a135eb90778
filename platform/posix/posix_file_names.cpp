// File names as UTF-8 on Linux and the page: the names are the system's own; see file_names.h.
#include "port/file_names.h"

#include <cerrno>
#include <limits>
#include <system_error>

#include <unistd.h>

namespace tessora::platform {

std::FILE* open_file(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program's own name, not an argument.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

bool can_write_into(const std::string& dir) {
    return ::access(dir.c_str(), W_OK) == 0;
}

bool seek_file(std::FILE* file, std::uint64_t offset) {
    // off_t is signed, so a larger offset would turn negative in the cast below. It is refused
    // with errno set, the way fseeko itself reports a failure.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        errno = EOVERFLOW;
        return false;
    }
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::int64_t file_length(std::FILE* file) {
    // The position stays at the end afterwards, so a caller that wants to read must seek first.
    // Either call's failure comes back as -1.
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return static_cast<std::int64_t>(ftello(file));
}

bool is_regular_file(const std::string& path) {
    // With an error_code the check does not throw on a file system error: a missing or unreachable
    // path is simply false.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace tessora::platform
