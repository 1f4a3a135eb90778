// What tessora-render's video output decides the same way on every system: whether a destination
// can take a video, and which of ffmpeg's messages says why it failed. Used by
// video_output_posix.cpp and video_output_win32.cpp (and their tests); pure apart from reading the
// file system.
#pragma once

#include <string>
#include <string_view>

namespace tessora {

// Checks that `path` is not a directory and that the directory it names (".", when it names
// none) exists and is a directory. Returns "" when the video may be made there, else the reason
// as the end of a sentence ("it is a directory", "its directory 'DIR' does not exist", ...).
std::string video_destination_problem(const std::string& path);

// The line of ffmpeg's messages `messages` (the tail of its standard error) that says why it
// failed: the last non-empty one that is not the closing "Conversion failed!", with trailing
// blanks and carriage returns removed and without a "[codec @ 0x...] " prefix. "" when there is
// none.
std::string ffmpeg_failure_reason(std::string_view messages);

}  // namespace tessora
