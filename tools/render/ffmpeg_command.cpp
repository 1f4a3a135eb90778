// The ffmpeg command line of a video capture (see ffmpeg_command.h).
#include "tools/render/ffmpeg_command.h"

#include <bit>
#include <cctype>

#include "driver/frame_pass.h"

namespace tessora {
namespace {

// Builds the argument vector that makes ffmpeg encode raw frames, with or without raw samples,
// into an mp4 or webm file. The vector grows in the order ffmpeg reads it: the video input, the
// optional audio input, the stream maps, the codec options of the chosen container, and the output
// last. The pixel and sample format names are fixed at compile time from the machine's byte order.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "frames and samples are sent in the machine's byte order");

constexpr bool little_endian = std::endian::native == std::endian::little;

// Word 0xAARRGGBB in memory: B G R A on a little-endian machine, A R G B on a big-endian one.
constexpr const char* raw_pixel_format = little_endian ? "bgr0" : "0rgb";
constexpr const char* raw_sample_format = little_endian ? "f32le" : "f32be";

// Only `text` is folded, so `suffix` must be given in lower case. The cast to unsigned char
// matters because tolower is undefined for negative char values, which bytes of non-ASCII names
// can be.
bool ends_with_folded(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::size_t start = text.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[start + i])) != suffix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// On false `format` keeps the value it had.
bool video_format_of(const std::string& path, VideoFormat& format) {
    if (ends_with_folded(path, ".mp4")) {
        format = VideoFormat::mp4;
        return true;
    }
    if (ends_with_folded(path, ".webm")) {
        format = VideoFormat::webm;
        return true;
    }
    return false;
}

std::string file_url(const std::string& path) {
    return "file:" + path;
}

int64_t capture_audio_frames(int64_t passes, int32_t fps) {
    // Adding half of fps before the division rounds to nearest: one pass at 24 fps is 1837.5
    // frames, and (44100 + 12) / 24 gives 1838. fps must not be 0.
    return (passes * capture_audio_rate + fps / 2) / fps;
}

std::vector<std::string> ffmpeg_arguments(VideoFormat format, int32_t fps,
                                          const EncodeInputs& inputs,
                                          const std::string& output_path) {
    const std::string size = std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight);
    // Options apply to the -i that follows them, so the raw format, size and rate must precede it.
    // -nostdin keeps ffmpeg from reading commands from standard input, which may be carrying the
    // frames.
    std::vector<std::string> args = {
        "ffmpeg",     "-hide_banner",      "-nostdin", "-loglevel",      "error",       "-y",
        "-f",         "rawvideo",          "-pix_fmt", raw_pixel_format, "-video_size", size,
        "-framerate", std::to_string(fps), "-i",       inputs.video,
    };
    const bool audio = !inputs.audio.empty();
    if (audio) {
        // Must stay the second input, since the map 1:a:0 below refers to it by that index.
        args.insert(args.end(), {"-f", raw_sample_format, "-ar", std::to_string(capture_audio_rate),
                                 "-ac", "2", "-i", inputs.audio});
    }
    args.insert(args.end(), {"-map", "0:v:0"});
    if (audio) {
        args.insert(args.end(), {"-map", "1:a:0"});
    }
    if (format == VideoFormat::mp4) {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
                                 "yuv420p"});
        if (audio) {
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
        }
        args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
    } else {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", "24", "-b:v",
                                 "30M", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1"});
        if (audio) {
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
        }
        args.insert(args.end(), {"-f", "webm"});
    }
    args.push_back(file_url(output_path));
    return args;
}

}  // namespace tessora
