// The ffmpeg command line of a video capture (see ffmpeg_command.h).
#include "render/ffmpeg_command.h"

#include <bit>
#include <cctype>

#include "driver/frame_pass.h"

namespace tessora {
namespace {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "frames and samples are sent in the machine's byte order");

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Word 0xAARRGGBB in memory: B G R A on a little-endian machine, A R G B on a big-endian one.
constexpr const char* kRawPixelFormat = kLittleEndian ? "bgr0" : "0rgb";
constexpr const char* kRawFloatFormat = kLittleEndian ? "f32le" : "f32be";
constexpr const char* kRawIntFormat = kLittleEndian ? "s32le" : "s32be";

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

// The filters that enlarge the frame (every frame pixel a block of one colour, in RGB) and frame
// it with black bars, each ending with ",": "" for a frame left as it is. The picture stays bgr0.
std::string enlarge_filters(const VideoShape& shape) {
    std::string chain;
    if (shape.scale > 1) {
        chain += "scale=" + std::to_string(kFrameWidth * shape.scale) + ":" +
                 std::to_string(kFrameHeight * shape.scale) +
                 ":flags=neighbor,format=" + kRawPixelFormat + ",";
    }
    if (shape.widescreen) {
        chain += "pad=" + std::to_string(shape.width()) + ":" + std::to_string(shape.height()) +
                 ":" + std::to_string(shape.left()) +
                 ":0:color=black,";
    }
    return chain;
}

// The filter chain of a capture to share: enlarged and framed first, then converted to YUV 4:2:0
// with the BT.709 matrix in limited range. The converting scaler computes chroma from every
// pixel (full_chroma_inp) with exact rounding, and "neighbor" keeps each chroma sample to the
// 2 x 2 block it stands for, unblended with the blocks around it.
std::string share_filters(const VideoShape& shape) {
    return enlarge_filters(shape) +
           "scale=out_color_matrix=bt709:out_range=tv:flags=neighbor+full_chroma_inp+accurate_rnd,"
           "format=yuv420p";
}

}  // namespace

std::int32_t VideoShape::width() const {
    if (!widescreen) {
        return kFrameWidth * scale;
    }
    const std::int32_t exact_times_9 = height() * 16;  // the width is this / 9
    return (exact_times_9 + 9) / 18 * 2;               // nearest even number
}

std::int32_t VideoShape::left() const {
    return (width() - kFrameWidth * scale) / 2 / 2 * 2;
}

std::int32_t VideoShape::height() const {
    return kFrameHeight * scale;
}

VideoQuality quality_of(const VideoShape& shape) {
    // At 640 x 480, CRF 18 is what the capture always had (about 17 Mbit/s over the first 20 s of
    // the intro). Enlarged, CRF 18 costs about 100 Mbit/s at scale 3 with bars, 6 times the bits
    // for no detail the frame has: each frame pixel is 9 video pixels, so the quantiser's error
    // per block is seen at a ninth of its size. CRF 20 under a 50 Mbit/s cap (what video sites
    // suggest for 2160p at 60 fps, and take without complaint): 52 Mbit/s over those 20 s, the
    // cap doing most of the work, 130 MB for 20 s; encoding takes about 8.5 times as long as at
    // 640 x 480 (x264 veryfast on two cores).
    if (shape.scale == 1) {
        return {18, 24, 30000, 0};
    }
    return {20, 28, 50000, 50000};
}

bool video_format_of(const std::string& path, VideoFormat& format) {
    if (ends_with_folded(path, ".mp4")) {
        format = VideoFormat::mp4;
        return true;
    }
    if (ends_with_folded(path, ".webm")) {
        format = VideoFormat::webm;
        return true;
    }
    if (ends_with_folded(path, ".mkv")) {
        format = VideoFormat::mkv;
        return true;
    }
    return false;
}

SampleFormat sample_format_of(VideoFormat format) {
    return format == VideoFormat::mkv ? SampleFormat::s24_in_s32 : SampleFormat::f32;
}

std::string file_url(const std::string& path) {
    return "file:" + path;
}

std::int64_t capture_audio_frames(std::int64_t passes, std::int32_t fps) {
    return (passes * kCaptureAudioRate + fps / 2) / fps;
}

namespace {

using Arguments = std::vector<std::string>;

// The archive: the words' three colour bytes as they are (bgr0 in, bgr0 stored), enlarged and
// framed as asked (nearest neighbour loses nothing), tagged as the sRGB pictures they are. FFV1
// version 3: every frame a key frame, CRCs on its slices, 4 slices so that two cores share the
// work.
void add_archive_encoding(Arguments& args, const VideoShape& shape, bool audio) {
    if (std::string chain = enlarge_filters(shape); !chain.empty()) {
        chain.pop_back();  // the last ","
        args.insert(args.end(), {"-vf", chain});
    }
    args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc",
                             "1", "-pix_fmt", kRawPixelFormat, "-colorspace", "rgb",
                             "-color_primaries", "bt709", "-color_trc", "iec61966-2-1"});
    if (audio) {
        args.insert(args.end(), {"-c:a", "flac"});
    }
    args.insert(args.end(), {"-f", "matroska"});
}

// A video to share, MP4 (H.264, AAC) or WebM (VP9, Opus): filtered to the shape's size and
// tagged BT.709 in TV range, at the shape's quality.
void add_shared_encoding(Arguments& args, VideoFormat format, const VideoShape& shape, bool audio) {
    const VideoQuality quality = quality_of(shape);
    args.insert(args.end(),
                {"-vf", share_filters(shape), "-colorspace", "bt709", "-color_primaries", "bt709",
                 "-color_trc", "bt709", "-color_range", "tv"});
    if (format == VideoFormat::mp4) {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf",
                                 std::to_string(quality.x264_crf)});
        if (quality.x264_max_kbit > 0) {
            args.insert(args.end(), {"-maxrate", std::to_string(quality.x264_max_kbit) + "k",
                                     "-bufsize", std::to_string(2 * quality.x264_max_kbit) + "k"});
        }
        if (audio) {
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
        }
        args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
    } else {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", std::to_string(quality.vp9_crf),
                                 "-b:v", std::to_string(quality.vp9_max_kbit) + "k", "-deadline",
                                 "realtime", "-cpu-used", "8", "-row-mt", "1"});
        if (audio) {
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
        }
        args.insert(args.end(), {"-f", "webm"});
    }
}

}  // namespace

std::vector<std::string> ffmpeg_arguments(VideoFormat format, std::int32_t fps,
                                          const EncodeInputs& inputs,
                                          const std::string& output_path, const VideoShape& shape) {
    const std::string size = std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight);
    Arguments args = {
        "ffmpeg",     "-hide_banner",      "-nostdin", "-loglevel",     "error",       "-y",
        "-f",         "rawvideo",          "-pix_fmt", kRawPixelFormat, "-video_size", size,
        "-framerate", std::to_string(fps), "-i",       inputs.video,
    };
    const bool audio = !inputs.audio.empty();
    if (audio) {
        const char* samples =
            sample_format_of(format) == SampleFormat::f32 ? kRawFloatFormat : kRawIntFormat;
        args.insert(args.end(), {"-f", samples, "-ar", std::to_string(kCaptureAudioRate), "-ac",
                                 "2", "-i", inputs.audio});
    }
    args.insert(args.end(), {"-map", "0:v:0"});
    if (audio) {
        args.insert(args.end(), {"-map", "1:a:0"});
    }
    if (format == VideoFormat::mkv) {
        add_archive_encoding(args, shape, audio);
    } else {
        add_shared_encoding(args, format, shape, audio);
    }
    args.push_back(file_url(output_path));
    return args;
}

}  // namespace tessora
