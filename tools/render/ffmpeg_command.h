// The ffmpeg command line of a video capture; used by VideoOutput and by the capture benchmark.
//
// Frames go to ffmpeg as raw 640 x 480 words in the machine's own byte order (on a little-endian
// machine a word 0xAARRGGBB is the bytes B G R A, ffmpeg's "bgr0", whose fourth byte is ignored,
// so the effect's stray top bytes never reach the picture). The music goes as interleaved stereo
// float32 samples at 44100 Hz in the machine's byte order. Both inputs start at time 0, so frame n
// is shown at n / fps seconds, next to the music heard at that moment.
//
// Encodings (chosen for a capture anyone can play and share):
//   .mp4:  H.264 (libx264, CRF 18, preset veryfast, yuv420p) + AAC 192 kbit/s, index at the front
//   .webm: VP9 (libvpx-vp9, CRF 24 capped at 30 Mbit/s, realtime deadline, cpu-used 8, row-mt,
//          yuv420p) + Opus 160 kbit/s
// VP9's "good" deadline is 10 to 15 times slower on this material (over half an hour for the
// whole intro on two cores) for a modest gain; libvpx's realtime mode needs a bitrate cap (an
// uncapped constant quality crashes it), hence the 30 Mbit/s ceiling, which the intro's busiest
// passages approach.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessora {

enum class VideoFormat { mp4, webm };

inline constexpr int32_t capture_audio_rate = 44100;  // Hz of the samples given to ffmpeg

// The container named by a file's extension: ".mp4" or ".webm", in any case. False otherwise.
bool video_format_of(const std::string& path, VideoFormat& format);

// Stereo frames of music that accompany `passes` frames at `fps`: passes / fps seconds at
// capture_audio_rate, rounded to the nearest frame.
int64_t capture_audio_frames(int64_t passes, int32_t fps);

struct EncodeInputs {
    std::string video;  // ffmpeg URL of the raw frames: "pipe:0", or file_url(a file of them)
    std::string audio;  // "" for a video without sound; else the URL of the raw samples
};

// The URL that makes ffmpeg read or write exactly this file, whatever its name holds (a leading
// '-', a ':' that would otherwise name a protocol, spaces, quotes).
std::string file_url(const std::string& path);

// The whole argument vector, "ffmpeg" first; the file `output_path` is written in `format`
// whatever its name, and replaced when it exists. ffmpeg itself is told to print errors only.
std::vector<std::string> ffmpeg_arguments(VideoFormat format, int32_t fps,
                                          const EncodeInputs& inputs,
                                          const std::string& output_path);

}  // namespace tessora
