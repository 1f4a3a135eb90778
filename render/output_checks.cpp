// Checks of the places tessora-render's outputs go (see output_checks.h).
#include "render/output_checks.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "port/file_names.h"
#include "port/output_files.h"

namespace tessora {
namespace {

namespace fs = std::filesystem;

// The folder that holds `where` must exist, be a directory and take new files.
std::string parent_problem(const fs::path& where) {
    const std::string parent = platform::utf8_name(where.parent_path());
    // Built, not assigned: GCC 12 at -O3 takes assigning "." for an overlapping copy (-Wrestrict).
    const std::string dir = parent.empty() ? std::string(".") : parent;
    std::error_code failure;
    const fs::file_status status = fs::status(platform::file_path(dir), failure);
    if (status.type() == fs::file_type::not_found) {
        return "its directory '" + dir + "' does not exist";
    }
    if (failure) {
        return "its directory '" + dir + "' cannot be reached (" + failure.message() + ")";
    }
    if (!fs::is_directory(status)) {
        return "'" + dir + "' is not a directory";
    }
    errno = 0;
    if (!platform::can_write_into(dir)) {
        return "its directory '" + dir + "' cannot be written (" + describe_errno(errno) + ")";
    }
    return "";
}

}  // namespace

std::string directory_problem(const std::string& path) {
    return parent_problem(platform::file_path(path));
}

std::string folder_destination_problem(const std::string& dir) {
    fs::path where = platform::file_path(dir);
    std::error_code failure;
    const fs::file_status status = fs::status(where, failure);
    if (fs::is_directory(status)) {
        errno = 0;
        if (!platform::can_write_into(dir)) {
            return "it cannot be written (" + describe_errno(errno) + ")";
        }
        return "";
    }
    if (fs::exists(status)) {
        return "it is not a directory";
    }
    // "shots/" is the folder "shots".
    if (where.filename().empty()) {
        where = where.parent_path();
    }
    return parent_problem(where);
}

}  // namespace tessora
