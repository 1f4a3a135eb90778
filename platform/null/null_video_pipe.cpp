// The null port's video pipe (port/video_pipe.h): nothing to pipe to, so it never opens. finish and
// abandon are render/video_pipe.cpp's, over the steps below, which have nothing to close.
#include "port/video_pipe.h"

namespace tessora {

struct VideoPipe::System {};

VideoPipe::VideoPipe() = default;

VideoPipe::~VideoPipe() = default;  // never opened: nothing to abandon

bool VideoPipe::open(const std::string&, bool, EncodeInputs&, std::string& error) {
    error = "the null port has no pipes";
    return false;
}

bool VideoPipe::start(const std::string&, const std::vector<std::string>&, std::string& error) {
    error = "the null port cannot start programs";
    return false;
}

void VideoPipe::send_sound(std::function<bool(std::string&)>) {}

VideoPipe::Sent VideoPipe::send_frame(const void*, std::size_t, std::string& error) {
    error = "the null port has no pipes";
    return Sent::failed;
}

std::string VideoPipe::messages() const {
    return "";
}

void VideoPipe::close_frames() {}

void VideoPipe::close_child_ends() {}

void VideoPipe::join_sound() {}

void VideoPipe::close_messages() {}

const char* missing_ffmpeg_hint() {
    return "the null port cannot run programs such as ffmpeg";
}

}  // namespace tessora
