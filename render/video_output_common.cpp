// The parts of the video output that are the same on every system: the checks before anything
// starts, ffmpeg's failure explained, the finished file renamed into place, everything abandoned
// (see video_output.h; the pipes and descriptors are in video_output_posix.cpp /
// video_output_win32.cpp).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_names.h"
#include "platform/replace_file.h"
#include "render/video_checks.h"
#include "render/video_output.h"
#include "render/video_output_system.h"

namespace tessora {

std::string video_system::describe_errno(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

using video_system::close_descriptor;
using video_system::describe_errno;
using video_system::failure_reason;

VideoOutput::~VideoOutput() {
    abandon();
}

std::unique_ptr<VideoOutput> VideoOutput::prepare(const std::string& path, std::int32_t fps,
                                                  std::int64_t passes, const VideoShape& shape,
                                                  std::string& error) {
    const std::string where = "cannot make the video '" + path + "': ";
    std::unique_ptr<VideoOutput> out(new VideoOutput());
    if (!video_format_of(path, out->format_)) {
        error = where + "its name must end in .mp4, .webm or .mkv";
        return nullptr;
    }
    out->ffmpeg_ = find_on_path("ffmpeg");
    if (out->ffmpeg_.empty()) {
        error = where + video_system::missing_ffmpeg();
        return nullptr;
    }
    if (const std::string problem = video_destination_problem(path); !problem.empty()) {
        error = where + problem;
        return nullptr;
    }
    const std::string temp = path + ".partial-" + std::to_string(video_system::process_id());
    if (!video_system::reserve_new_file(temp)) {
        error = where + describe_errno(errno);
        return nullptr;
    }
    out->path_ = path;
    out->temp_path_ = temp;
    out->fps_ = fps;
    out->passes_ = passes;
    out->shape_ = shape;
    return out;
}

std::string VideoOutput::encoder_failure() {
    close_descriptor(video_fd_);
    const int status = encoder_.wait();  // ffmpeg has stopped reading: it has ended or is ending
    stop_audio();                        // its input is closed now, so the sound track ends
    const std::string reason = failure_reason(log_fd_);
    if (status == 0) {
        return "ffmpeg stopped reading frames after " + std::to_string(frames_sent_) + " of them" +
               (reason.empty() ? "" : ": " + reason);
    }
    return "ffmpeg failed (" + describe_status(status) + ")" +
           (reason.empty() ? "" : ": " + reason);
}

bool VideoOutput::finish(std::string& error) {
    // The end of the frames: ffmpeg drains its encoder and closes the file.
    close_descriptor(video_fd_);
    const int status = encoder_.wait();
    stop_audio();
    if (status != 0) {
        const std::string reason = failure_reason(log_fd_);
        error = "ffmpeg failed (" + describe_status(status) + ")" +
                (reason.empty() ? "" : ": " + reason);
        return false;
    }
    std::error_code failure;
    if (std::filesystem::file_size(platform::file_path(temp_path_), failure) == 0 || failure) {
        error = "ffmpeg ended without writing '" + path_ + "'";
        return false;
    }
    std::string why;
    if (!replace_file(temp_path_.c_str(), path_.c_str(), &why)) {
        // The video is whole: keep it under its temporary name (abandon() leaves it) and say
        // where. The usual cause on Windows: the old video is still open in a player.
        error = "cannot make the video '" + path_ + "': " + why +
                "; the finished video is kept as '" + temp_path_ + "'";
        temp_path_.clear();
        close_descriptor(log_fd_);
        return false;
    }
    temp_path_.clear();
    close_descriptor(log_fd_);
    return true;
}

void VideoOutput::abandon() {
    encoder_.kill();  // nothing of its output is kept: no need to let it finish
    close_descriptor(video_fd_);
    encoder_.wait();
    stop_audio();
    if (!temp_path_.empty()) {
        platform::remove_file(temp_path_);
        temp_path_.clear();
    }
    close_descriptor(log_fd_);
}

}  // namespace tessora
