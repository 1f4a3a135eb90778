// File names as UTF-8 on Linux and the page: the names are the system's own; see file_names.h.
#include "port/file_names.h"

#include <system_error>

#include <unistd.h>

namespace tessora::platform {

std::FILE* open_file(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

bool can_write_into(const std::string& dir) {
    return ::access(dir.c_str(), W_OK) == 0;
}

bool is_regular_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace tessora::platform
