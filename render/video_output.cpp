// The video capture output: the checks before anything starts, ffmpeg started over the video
// pipe, its failure explained, the finished file renamed into place, everything abandoned (see
// video_output.h). The same on every system: what differs is in video_pipe.h's files.
#include "render/video_output.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "driver/frame_pass.h"
#include "port/file_names.h"
#include "port/child_process.h"
#include "port/output_files.h"
#include "render/sound_track.h"
#include "render/video_checks.h"

namespace tessora {
namespace {

constexpr std::size_t kFrameBytes =
    static_cast<std::size_t>(kFrameWidth) * kFrameHeight * sizeof(std::uint32_t);
constexpr std::int64_t kSoundChunkFrames = 4096;

}  // namespace

VideoOutput::~VideoOutput() {
    abandon();
}

std::unique_ptr<VideoOutput> VideoOutput::prepare(const std::string& path, std::int32_t fps,
                                                  std::int64_t passes, const VideoShape& shape,
                                                  std::string& error) {
    const std::string where = "cannot make the video '" + path + "': ";
    std::unique_ptr<VideoOutput> out(new VideoOutput());
    if (!video_format_of(path, out->format_)) {
        error = where + "its name must end in .mp4, .webm or .mkv";
        return nullptr;
    }
    out->ffmpeg_ = find_on_path("ffmpeg");
    if (out->ffmpeg_.empty()) {
        error = where + missing_ffmpeg_hint();
        return nullptr;
    }
    if (const std::string problem = out->destination_.examine(path); !problem.empty()) {
        error = where + problem;
        return nullptr;
    }
    // An MP4 file is completed by going back to its start, which a pipe or a device cannot do.
    if (out->destination_.streams() && out->format_ == VideoFormat::mp4) {
        error = where +
                "an MP4 video cannot be written into a pipe or a device (.mkv and .webm "
                "can)";
        return nullptr;
    }
    // ffmpeg would open such a name as its own descriptor, not the renderer's.
    if (names_own_descriptor(path)) {
        error = where +
                "it names a descriptor of the renderer, which ffmpeg cannot write; name "
                "the file, device or FIFO itself";
        return nullptr;
    }
    out->path_ = path;
    out->fps_ = fps;
    out->passes_ = passes;
    out->shape_ = shape;
    return out;
}

bool VideoOutput::start(const std::vector<float>* music, std::string& error) {
    const std::string where = "cannot make the video '" + path_ + "': ";
    // A file is reserved under its temporary name, which ffmpeg then writes; a pipe or a device
    // ffmpeg opens itself.
    if (!destination_.streams()) {
        if (destination_.open() == nullptr || !destination_.close()) {
            error = where + describe_errno(errno);
            return false;
        }
    }
    const std::string& written = destination_.written_name();
    EncodeInputs inputs;
    if (!pipe_.open(written, music != nullptr, inputs, error)) {
        error = where + error;
        return false;
    }
    if (!pipe_.start(ffmpeg_, ffmpeg_arguments(format_, fps_, inputs, written, shape_), error)) {
        error = where + error;
        return false;
    }
    if (music != nullptr) {
        // The track: the music's frames, then silence, to the video's length, chunk by chunk.
        const SampleFormat format = sample_format_of(format_);
        const std::int64_t total = capture_audio_frames(passes_, fps_);
        std::int64_t first = 0;
        pipe_.send_sound([format, music, total, first](std::string& chunk) mutable {
            if (first >= total) {
                return false;
            }
            const std::int64_t count = std::min(total - first, kSoundChunkFrames);
            sound_track_chunk(format, *music, first, count, chunk);
            first += count;
            return true;
        });
    }
    return true;
}

std::string VideoOutput::encoder_failure(int status) {
    const std::string reason = ffmpeg_failure_reason(pipe_.messages());
    if (status == 0) {
        return "ffmpeg stopped reading frames after " + std::to_string(frames_sent_) + " of them" +
               (reason.empty() ? "" : ": " + reason);
    }
    return "ffmpeg failed (" + describe_status(status) + ")" +
           (reason.empty() ? "" : ": " + reason);
}

bool VideoOutput::write(std::int64_t, const std::uint32_t* frame, std::string& error) {
    switch (pipe_.send_frame(frame, kFrameBytes, error)) {
        case VideoPipe::Sent::ok:
            ++frames_sent_;
            return true;
        case VideoPipe::Sent::interrupted:
            error = "interrupted";
            return false;
        case VideoPipe::Sent::closed: {
            // ffmpeg has stopped reading: it has ended or is ending.
            const int status = pipe_.finish();
            error = status == VideoPipe::kInterrupted ? "interrupted" : encoder_failure(status);
            return false;
        }
        case VideoPipe::Sent::failed:
            return false;
    }
    return false;
}

bool VideoOutput::finish(std::string& error) {
    // The end of the frames: ffmpeg drains its encoder and closes the file.
    const int status = pipe_.finish();
    if (status == VideoPipe::kInterrupted) {
        error = "interrupted";
        return false;
    }
    if (status != 0) {
        error = encoder_failure(status);
        return false;
    }
    std::error_code failure;
    if (!destination_.streams() &&
        (std::filesystem::file_size(platform::file_path(destination_.written_name()), failure) ==
             0 ||
         failure)) {
        error = "ffmpeg ended without writing '" + path_ + "'";
        return false;
    }
    pipe_.abandon();  // ffmpeg has ended: this only closes what is left
    return true;
}

bool VideoOutput::put_in_place(std::string& error) {
    const std::string staged = destination_.written_name();
    std::string why;
    if (!destination_.put_in_place(why)) {
        // The video is whole: keep it under its temporary name and say where. The usual cause
        // on Windows: the old video is still open in a player.
        error = "cannot make the video '" + path_ + "': " + why +
                "; the finished video is kept as '" + staged + "'";
        destination_.keep_staged();
        return false;
    }
    return true;
}

void VideoOutput::abandon() {
    pipe_.abandon();
    destination_.abandon();
}

}  // namespace tessora
