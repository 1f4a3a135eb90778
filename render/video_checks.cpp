// Destination checks and ffmpeg's failure line for the video output (see video_checks.h).
#include "render/video_checks.h"

#include <filesystem>
#include <system_error>

#include "platform/file_names.h"

namespace tessora {

std::string video_destination_problem(const std::string& path) {
    std::error_code failure;
    const std::filesystem::path where = platform::file_path(path);
    if (std::filesystem::is_directory(where, failure)) {
        return "it is a directory";
    }
    const std::string parent = platform::utf8_name(where.parent_path());
    // Built, not assigned: GCC 12 at -O3 takes assigning "." for an overlapping copy (-Wrestrict).
    const std::string dir = parent.empty() ? std::string(".") : parent;
    const std::filesystem::file_status status =
        std::filesystem::status(platform::file_path(dir), failure);
    if (status.type() == std::filesystem::file_type::not_found) {
        return "its directory '" + dir + "' does not exist";
    }
    if (failure) {
        return "its directory '" + dir + "' cannot be reached: " + failure.message();
    }
    if (!std::filesystem::is_directory(status)) {
        return "'" + dir + "' is not a directory";
    }
    return "";
}

std::string ffmpeg_failure_reason(std::string_view messages) {
    std::string reason;
    std::size_t start = 0;
    while (start < messages.size()) {
        std::size_t end = messages.find('\n', start);
        if (end == std::string_view::npos) {
            end = messages.size();
        }
        std::string_view line = messages.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line == "Conversion failed!") {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.find("] ");
            if (close != std::string_view::npos && line.find(" @ ") < close) {
                line.remove_prefix(close + 2);
            }
        }
        reason = line;
    }
    return reason;
}

}  // namespace tessora
