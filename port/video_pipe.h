// The pipes between tessora-render and its ffmpeg: the frames on ffmpeg's standard input, the
// sound track on a second input fed from a thread, ffmpeg's messages kept aside; used by
// VideoOutput (render/video_output.h), which is the same on every system over this.
//
// Order of calls: open (the pipes, and the inputs to name on ffmpeg's command line), start (the
// program), send_sound once when the run has a sound track, send_frame per frame, then finish
// (the end of the frames, and the wait for ffmpeg) or abandon. The destructor abandons. finish and
// abandon are the same on every system (render/video_pipe.cpp), over the system's steps below;
// the rest a port implements.
//
// ffmpeg runs in a group of its own (a process group on POSIX, a job object on Windows), so that
// ending it ends whatever it started too (an ffmpeg that is a script starting the real one), and
// a Ctrl-C cuts short a write blocked on an ffmpeg that stopped reading.
//
// One file per system:
//   platform/posix/posix_video_pipe.cpp  frames on a pipe (enlarged to 4 MB where the system
//     allows), the sound track on a second pipe that ffmpeg reads as its descriptor 3, the
//     messages in an anonymous memory file; the sound thread takes no signals, so Ctrl-C lands on
//     the thread that waits.
//   platform/win32/win32_video_pipe.cpp  frames on an anonymous pipe (ffmpeg's standard input); a
//     Windows program can hand a child only its three standard handles, so the sound track goes
//     through a named pipe, \\.\pipe\tessora-PID-N, which ffmpeg opens by its name; the messages
//     in a temporary file beside the video that the system deletes when it is closed.
// Both stream the sound track as ffmpeg reads it: nothing of it is stored, whatever the length.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/child_process.h"

namespace tessora {

// Where ffmpeg reads its inputs, as URLs for its command line (render/ffmpeg_command.h).
struct EncodeInputs {
    std::string video;  // ffmpeg URL of the raw frames: "pipe:0", or file_url(a file of them)
    std::string audio;  // "" for a video without sound; else the URL of the raw samples
};

class VideoPipe {
  public:
    VideoPipe();
    ~VideoPipe();
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;

    // Makes the pipes and the place for ffmpeg's messages (`video_path`: the file ffmpeg will
    // write, beside which a system may keep them). `inputs` receives what ffmpeg reads the frames
    // and, with `with_sound`, the sound track from. False with `error` set (one line).
    bool open(const std::string& video_path, bool with_sound, EncodeInputs& inputs,
              std::string& error);

    // Starts `program` with `args` (argv, its name first), reading the pipes, its standard error
    // kept aside, in a group of its own (Ctrl-C on the terminal reaches only us).
    bool start(const std::string& program, const std::vector<std::string>& args,
               std::string& error);

    // Feeds the sound track from a thread of the pipe: `next` fills its argument with the next
    // bytes and returns false at the end. The sound input is closed at the end, or when ffmpeg
    // stops reading it. Borrowed: whatever `next` reads must live until finish or abandon.
    void send_sound(std::function<bool(std::string&)> next);

    enum class Sent {
        ok,
        interrupted,  // Ctrl-C or a termination request arrived before or during the write
        closed,       // ffmpeg has stopped reading (it has ended or is ending)
        failed,       // another failure; `error` says which
    };
    Sent send_frame(const void* bytes, std::size_t size, std::string& error);

    // Closes the frames' input and waits for ffmpeg to end (its encoder drains meanwhile, seconds
    // at large sizes) and for the sound thread. Returns ffmpeg's wait status (describe_status in
    // child_process.h), or kInterrupted when Ctrl-C or a termination request came first: ffmpeg
    // is then still running, for abandon to end.
    static constexpr int kInterrupted = -2;
    int finish();

    // Ends ffmpeg at once and closes everything. Safe to call more than once.
    void abandon();

    // The last 8 KiB of ffmpeg's messages ("" when none), for ffmpeg_failure_reason.
    std::string messages() const;

  private:
    // The system's steps (posix_video_pipe.cpp, win32_video_pipe.cpp): closing our end of the
    // frames' pipe, closing the ends only ffmpeg needs, waiting for the sound thread, closing
    // the messages.
    void close_frames();
    void close_child_ends();
    void join_sound();
    void close_messages();

    struct System;  // the system's handles
    std::unique_ptr<System> system_;
    ChildProcess encoder_;
};

// What to say when ffmpeg is not on PATH, with how to get it on this system.
const char* missing_ffmpeg_hint();

}  // namespace tessora
