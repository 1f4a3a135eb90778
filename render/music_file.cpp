// The renderer's music and the diagnosis of a music file (see music_file.h).
#include "render/music_file.h"

#include <cstdio>

#include "audio/music_check.h"
#include "audio/vorbis_decoder.h"
#include "platform/interrupt_flag.h"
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
    const std::string none = kWithoutMusic;
    if (const std::string problem = music_file_problem(path); !problem.empty()) {
        return name + " " + problem + none;
    }
    const bool loaded = music.load(path.c_str(), kCaptureAudioRate, max_frames,
                                   [] { return interrupt_requested(); });
    if (interrupt_requested()) {
        return "";  // the caller reports the interrupt itself
    }
    const OggCheck check = check_ogg_file(path);
    if (!check.readable) {
        return "cannot read " + name + none;
    }
    if (!loaded || music.frames() == 0) {
        return name + " " + undecodable_music_reason(check) + none;
    }
    const std::string decoded = seconds_text(music.seconds());
    if (check.unfinished_bytes > 0 || !check.ends_with_eos) {
        return name + " is cut short: rendering the " + decoded + " that decode, silence after";
    }
    if (check.skipped_bytes > 0) {
        return name + " is damaged (" + std::to_string(check.skipped_bytes) +
               " bytes unreadable): rendering the " + decoded + " that decode";
    }
    return "";
}

}  // namespace tessora
