// The renderer's music and the diagnosis of a music file (see music_file.h).
#include "render/music_file.h"

#include <cstdio>

#include "port/interrupt_flag.h"
#include "render/ffmpeg_command.h"

namespace tessora {
namespace {

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

std::string load_music(const std::string& path, DecodedMusic& music, std::int64_t max_frames) {
    const std::string name = "music file '" + path + "'";
    const bool loaded = music.load(path.c_str(), kCaptureAudioRate, max_frames,
                                   [] { return interrupt_requested(); });
    if (interrupt_requested()) {
        return "";  // the caller reports the interrupt itself
    }
    if (!loaded) {
        return name + " " + music.problem() + kWithoutMusic;
    }
    if (music.note().empty()) {
        return "";
    }
    // The file's own diagnosis, the intro's words; where the run outlasts what decodes, how much
    // of it has music (a run shorter than the music loses nothing to a cut after its end).
    std::string line = name + " " + music.note();
    if (max_frames <= 0 || music.frames() < max_frames) {
        line += "; rendering the " + seconds_text(music.seconds()) + " that decode, silence after";
    }
    return line;
}

}  // namespace tessora
