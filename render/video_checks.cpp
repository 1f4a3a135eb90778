// ffmpeg's failure line for the video output (see video_checks.h).
#include "render/video_checks.h"

namespace tessora {

// Walks the lines from first to last and overwrites `reason` with each useful one, so the last
// remains.
std::string ffmpeg_failure_reason(std::string_view messages) {
    std::string reason;
    std::size_t start = 0;
    while (start < messages.size()) {
        std::size_t end = messages.find('\n', start);
        // A final line without a newline still counts; `start` then passes the end and the loop
        // stops.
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
            // Without " @ " the find gives npos, so other bracketed text stays. "[mp4 @ 0x55] No
            // space" becomes "No space".
            if (close != std::string_view::npos && line.find(" @ ") < close) {
                line.remove_prefix(close + 2);
            }
        }
        reason = line;
    }
    return reason;
}

}  // namespace tessora
