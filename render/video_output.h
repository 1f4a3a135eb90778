// The video capture output of tessora-render: frames and music encoded together by the ffmpeg
// program.
//
// The renderer prepares the output before the music is loaded (so a bad path or a missing ffmpeg
// is reported before any work, and nothing is on disk yet), starts it with the music, then hands
// it every frame (written straight into ffmpeg's standard input, in the machine's byte order; see
// ffmpeg_command.h), and ends with finish and put_in_place, or abandon. The music goes to ffmpeg as a
// second input fed from a thread (video_pipe.h), so that neither input can stall the other; it
// is the samples the spectrum is computed from, cut or padded with silence to the length of the
// video, and it is streamed, never stored.
//
// ffmpeg writes the output's destination (destination.h): a file under its temporary name
// ("NAME.partial-RANDOM"), renamed over the output by put_in_place once every output of the run
// has finished, or a pipe or a device straight (in a format that streams: .mkv or .webm; an
// MP4 file is refused there); a failure, an interruption (also while ffmpeg drains its encoder
// at the end) or abandon removes the temporary file. ffmpeg's own messages are
// kept aside, and the line that tells why it failed becomes the error. ffmpeg runs in its own
// process group: a Ctrl-C on the terminal reaches only the renderer, which then ends ffmpeg
// itself. SIGPIPE must be ignored by the process (main does, prepare_standard_streams).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/ffmpeg_command.h"
#include "render/frame_outputs.h"
#include "port/video_pipe.h"

namespace tessora {

class VideoOutput final : public FrameOutput {
  public:
    ~VideoOutput() override;

    // Finds ffmpeg on PATH and checks that `path` names a .mp4, .webm or .mkv destination that
    // can take it (Destination::examine; no MP4 into a pipe or a device). Creates nothing. `shape`: the picture's enlargement and bars
    // (ffmpeg_command.h). Returns null with `error` set (one line) on failure.
    static std::unique_ptr<VideoOutput> prepare(const std::string& path, std::int32_t fps,
                                                std::int64_t passes, const VideoShape& shape,
                                                std::string& error);

    // Reserves the temporary file and starts ffmpeg. music: nullptr for a video without sound;
    // else interleaved stereo samples at kCaptureAudioRate (possibly empty: a silent sound
    // track), borrowed until finish or abandon returns.
    bool start(const std::vector<float>* music, std::string& error);

    // Sends one frame (640 x 480 words). On failure `error` holds ffmpeg's reason when it ended.
    bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) override;
    // Ends the input and waits for ffmpeg (an interrupt ends the wait: false, "interrupted").
    bool finish(std::string& error) override;
    // Renames the finished file into place; when that fails, the file is kept under its
    // temporary name, which `error` gives.
    bool put_in_place(std::string& error) override;
    void restore() override { destination_.restore(); }
    void settle() override { destination_.settle(); }
    // Ends ffmpeg at once and removes the temporary file. Safe to call more than once.
    void abandon() override;

  private:
    VideoOutput() = default;

    // ffmpeg's failure, from its wait status and its last message.
    std::string encoder_failure(int status);

    std::string path_;  // the final name
    Destination destination_;
    std::string ffmpeg_;  // full path of the ffmpeg program
    VideoFormat format_ = VideoFormat::mp4;
    VideoShape shape_;
    std::int32_t fps_ = 60;
    std::int64_t passes_ = 0;  // frames the run will send (sets the sound track's length)
    VideoPipe pipe_;
    std::int64_t frames_sent_ = 0;
};

}  // namespace tessora
