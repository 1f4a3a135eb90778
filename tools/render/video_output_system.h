// What the video output needs from the system beyond the child process: descriptors and
// ffmpeg's message file. Used by video_output_ending.cpp and the two system files; the first two
// are defined once per system, in video_output.cpp (POSIX) and video_output_win32.cpp (the C
// run-time's descriptors), describe_errno in video_output_ending.cpp.
#pragma once

#include <string>

namespace tessora::video_system {

// Closes `fd` when it is open (0 or more) and sets it to -1.
void close_descriptor(int& fd);

// Why ffmpeg failed, from the last 8 KiB of its messages in the file open as `log_fd` (see
// ffmpeg_failure_reason in video_checks.h); "" when there are none or `log_fd` is -1.
std::string failure_reason(int log_fd);

// strerror(error), or "unknown error" for 0.
std::string describe_errno(int error);

}  // namespace tessora::video_system
