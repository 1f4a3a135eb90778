// The video capture output of tessora-render: frames and music encoded together by the ffmpeg
// program.
//
// The renderer prepares the output before the music is loaded (so a bad path or a missing ffmpeg
// is reported before any work), starts it with the music, then hands it every frame (written
// straight into ffmpeg's standard input, in the machine's byte order; see ffmpeg_command.h), and
// ends with finish or abandon. The music goes to ffmpeg on a second pipe (its descriptor 3) from
// a thread of this output, so that neither pipe can stall the other; it is the samples the
// spectrum is computed from, cut or padded with silence to the length of the video.
//
// ffmpeg writes a temporary file next to the output ("NAME.partial-PID"), renamed over the
// output only when ffmpeg has ended with status 0; a failure, an interruption or abandon removes
// it. ffmpeg's own messages are kept aside, and the line that tells why it failed becomes the
// error. ffmpeg runs in its own process group: a Ctrl-C on the terminal reaches only the
// renderer, which then ends ffmpeg itself. SIGPIPE must be ignored by the process (main does).
//
// One file per system: video_output_posix.cpp (POSIX) and video_output_win32.cpp. A Windows program
// can hand a child only its three standard handles, so there the sound track is written to a
// temporary file next to the output ("NAME.partial-PID.pcm") that ffmpeg reads, removed at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render/child_process.h"
#include "render/ffmpeg_command.h"
#include "render/frame_outputs.h"

namespace tessora {

class VideoOutput final : public FrameOutput {
  public:
    ~VideoOutput() override;

    // Finds ffmpeg on PATH, checks that `path` names a .mp4, .webm or .mkv file in an existing
    // directory (and not a directory itself), and reserves the temporary file. Starts nothing.
    // `shape`: the picture's enlargement and bars (ffmpeg_command.h). Returns null with `error`
    // set (one line) on failure; nothing is left on disk then.
    static std::unique_ptr<VideoOutput> prepare(const std::string& path, std::int32_t fps,
                                                std::int64_t passes, const VideoShape& shape,
                                                std::string& error);

    // Starts ffmpeg. music: nullptr for a video without sound; else interleaved stereo samples at
    // kCaptureAudioRate (possibly empty: a silent sound track), borrowed until finish or
    // abandon returns.
    bool start(const std::vector<float>* music, std::string& error);

    // Sends one frame (640 x 480 words). On failure `error` holds ffmpeg's reason when it ended.
    bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) override;
    // Ends the input, waits for ffmpeg and renames the file into place.
    bool finish(std::string& error) override;
    // Ends ffmpeg at once and removes the temporary file. Safe to call more than once.
    void abandon() override;

  private:
    VideoOutput() = default;

    // After a failed write or a failed ffmpeg: reaps it and explains.
    std::string encoder_failure();
    void stop_audio();

    std::string path_;       // the final name
    std::string temp_path_;  // reserved name ffmpeg writes; "" once renamed or removed
    std::string ffmpeg_;     // full path of the ffmpeg program
    VideoFormat format_ = VideoFormat::mp4;
    VideoShape shape_;
    std::int32_t fps_ = 60;
    std::int64_t passes_ = 0;  // frames the run will send (sets the sound track's length)
    ChildProcess encoder_;
    int video_fd_ = -1;         // our end of ffmpeg's standard input; -1 when closed
    int log_fd_ = -1;           // ffmpeg's standard error (an anonymous file); -1 when closed
    std::thread audio_thread_;  // writes the sound track, closes its pipe when done
    std::string sound_path_;    // the sound track's temporary file (Windows); "" when none
    std::int64_t frames_sent_ = 0;
};

}  // namespace tessora
