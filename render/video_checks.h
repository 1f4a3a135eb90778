// Which of ffmpeg's messages says why it failed, decided the same way on every system; used by
// the video output (video_output.cpp) and its tests. Pure.
#pragma once

#include <string>
#include <string_view>

namespace tessora {

// The line of ffmpeg's messages `messages` (the tail of its standard error) that says why it
// failed: the last non-empty one that is not the closing "Conversion failed!", with trailing
// blanks and carriage returns removed and without a "[codec @ 0x...] " prefix. "" when there is
// none.
std::string ffmpeg_failure_reason(std::string_view messages);

}  // namespace tessora
