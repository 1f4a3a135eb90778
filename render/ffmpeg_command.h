// The ffmpeg command line of a video capture; used by VideoOutput and by the capture benchmark.
//
// Frames go to ffmpeg as raw 640 x 480 words in the machine's own byte order (on a little-endian
// machine a word 0xAARRGGBB is the bytes B G R A, ffmpeg's "bgr0", whose fourth byte is ignored,
// so the effect's stray top bytes never reach the picture). The music goes as interleaved stereo
// samples at 44100 Hz in the machine's byte order, in the container's sample format
// (sound_track.h): float32 for .mp4 and .webm, 24-bit integers for .mkv. Both inputs start at
// time 0, so frame n is shown at n / fps seconds, next to the music heard at that moment.
//
// Encodings:
//   .mp4:  H.264 (libx264, preset veryfast, yuv420p) + AAC 192 kbit/s, index at the front
//   .webm: VP9 (libvpx-vp9, realtime deadline, cpu-used 8, row-mt, yuv420p) + Opus 160 kbit/s
//   .mkv:  FFV1 version 3 in bgr0 + FLAC: lossless, for archives (see below)
// VP9's "good" deadline is 10 to 15 times slower on this material (over half an hour for the
// whole intro on two cores) for a modest gain; libvpx's realtime mode needs a bitrate cap (an
// uncapped constant quality crashes it), which the intro's busiest passages approach at 640 x 480.
//
// Captures to share (.mp4, .webm) may be enlarged and framed (VideoShape): each frame pixel
// becomes scale x scale pixels (nearest neighbour, in RGB), then black bars make a 16:9 picture,
// and only then is the picture converted to YUV 4:2:0. Converting the 640 x 480 frame itself
// would keep one colour sample for every 2 x 2 frame pixels and smear the intro's saturated red
// and yellow detail; enlarged first, every frame pixel keeps colour samples of its own (at an
// even scale each 2 x 2 block of the video lies inside one frame pixel; at 3 and 5 one block in
// three straddles two). The conversion uses the BT.709 matrix in limited ("tv") range, and the
// video is tagged BT.709 (matrix, primaries, transfer), what players assume for HD video anyway:
// a player that honours the tags and one that guesses show the same colours. The quality
// follows the size (quality_of): the blocks of an enlarged frame are cheap to code, so the
// larger pictures can take a finer quantiser for the edges between them; bitrate caps keep the
// larger files within what video sites take.
//
// The archive (.mkv) keeps every bit of the picture and of the sound as the renderer made them:
// FFV1 stores the bgr0 words losslessly (no YUV, so no conversion at all; every frame a key
// frame, each slice with a CRC, so a damaged file loses only what is damaged), and FLAC the
// 24-bit samples. Decoding it gives back the frames' low 24 bits (the picture) and the samples,
// exactly. It is large on purpose: about half the size of the raw frames (77 MB for 2 s of the
// intro at 640 x 480 and 60 fps), some 4.5 GB for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/video_pipe.h"
#include "render/sound_track.h"

namespace tessora {

enum class VideoFormat { mp4, webm, mkv };

inline constexpr std::int32_t kCaptureAudioRate = 44100;  // Hz of the samples given to ffmpeg
inline constexpr std::int32_t kMaxVideoScale = 6;         // 3840 x 2880 at most

// How the 640 x 480 frame is laid out in the video's picture.
struct VideoShape {
    // 1..kMaxVideoScale: each frame pixel becomes scale x scale pixels
    std::int32_t scale = 1;
    bool widescreen = false;  // black bars left and right to a 16:9 picture (--frame 16:9)

    // The picture's size in pixels: 640 x 480 times the scale; with widescreen, the width made
    // height * 16 / 9, rounded to the nearest even number (4:2:0 needs even sizes): 2560 x 1440
    // at scale 3, 854 x 480 at scale 1.
    std::int32_t width() const;
    std::int32_t height() const;
    // Where the enlarged frame starts in the picture: half the bars' width, rounded down to an
    // even number, so that each 2 x 2 block of 4:2:0 colour samples starts where a frame pixel
    // does (at an odd offset every block at an even scale straddles two frame pixels and blends
    // their colours); the right bar is then 2 pixels wider than the left one at scales 1, 2, 4
    // and 5. 0 without widescreen.
    std::int32_t left() const;
};

// The encoder's quality for a picture size: x264's CRF, and for VP9 its CRF and bitrate cap.
struct VideoQuality {
    std::int32_t x264_crf;       // 0..51, lower is finer
    std::int32_t vp9_crf;        // 0..63, lower is finer
    std::int32_t vp9_max_kbit;   // kbit/s cap of VP9's realtime mode
    std::int32_t x264_max_kbit;  // kbit/s cap of H.264 (VBV), 0 for none
};
VideoQuality quality_of(const VideoShape& shape);

// The container named by a file's extension: ".mp4", ".webm" or ".mkv", in any case. False
// otherwise.
bool video_format_of(const std::string& path, VideoFormat& format);

// The sample format ffmpeg is given the sound track in for `format`.
SampleFormat sample_format_of(VideoFormat format);

// Stereo frames of music that accompany `passes` frames at `fps`: passes / fps seconds at
// kCaptureAudioRate, rounded to the nearest frame.
std::int64_t capture_audio_frames(std::int64_t passes, std::int32_t fps);

// The URL that makes ffmpeg read or write exactly this file, whatever its name holds (a leading
// '-', a ':' that would otherwise name a protocol, spaces, quotes).
std::string file_url(const std::string& path);

// The whole argument vector, "ffmpeg" first; the file `output_path` is written in `format`
// whatever its name, and replaced when it exists. ffmpeg itself is told to print errors only.
std::vector<std::string> ffmpeg_arguments(VideoFormat format, std::int32_t fps,
                                          const EncodeInputs& inputs,
                                          const std::string& output_path,
                                          const VideoShape& shape = VideoShape{});

}  // namespace tessora
