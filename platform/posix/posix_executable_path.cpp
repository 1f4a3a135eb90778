// Where the running program's executable lies: the link /proc/self/exe (Linux; a system without it
// answers ""); see executable_path.h.
#include "port/executable_path.h"

#include <filesystem>
#include <system_error>

namespace tessora::platform {

std::string executable_directory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return {};
    return exe.parent_path().string();
}

}  // namespace tessora::platform
