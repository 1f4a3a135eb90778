// What the video output needs from the system beyond the child process: files, descriptors and
// ffmpeg's messages. Used by video_output_common.cpp and the two system files. describe_errno is
// defined in video_output_common.cpp, the rest once per system: video_output_posix.cpp (POSIX) and
// video_output_win32.cpp (the C run-time's descriptors).
#pragma once

#include <string>

namespace tessora::video_system {

// Closes `fd` when it is open (0 or more) and sets it to -1.
void close_descriptor(int& fd);

// Why ffmpeg failed, from the last 8 KiB of its messages in the file open as `log_fd` (see
// ffmpeg_failure_reason in video_checks.h); "" when there are none or `log_fd` is -1.
std::string failure_reason(int log_fd);

// Creates `path` as a new, empty file (failing when it exists) and closes it; false with errno
// set on failure.
bool reserve_new_file(const std::string& path);

// This process's id, for unique temporary names.
long process_id();

// The error's end when ffmpeg is not on PATH, with how to get it on this system.
const char* missing_ffmpeg();

// strerror(error), or "unknown error" for 0.
std::string describe_errno(int error);

}  // namespace tessora::video_system
