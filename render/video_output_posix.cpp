// The video capture output of tessora-render: ffmpeg fed through two pipes (see video_output.h).
#include "render/video_output.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/frame_pass.h"
#include "platform/replace_file.h"
#include "platform/interrupt_flag.h"
#include "render/sound_track.h"
#include "render/video_checks.h"
#include "render/video_output_system.h"

namespace tessora {
namespace {

using video_system::describe_errno;

// Feeds raw frames and an optional sound track to an ffmpeg child through pipes. start() opens an
// in-memory file for ffmpeg's messages, makes the pipes, launches the child and then hands the
// sound to a thread; write() sends one frame per call; stop_audio() joins the thread. The sound
// needs its own thread because one thread blocked on a full pipe could not feed the other input
// ffmpeg may be waiting for. When a write finds the pipe broken, the reason comes from ffmpeg's
// messages rather than from errno.
constexpr std::size_t kFrameBytes =
    static_cast<std::size_t>(kFrameWidth) * kFrameHeight * sizeof(std::uint32_t);

// Writes all of `bytes`; retries interrupted writes. False with errno set when the pipe fails.
bool write_all(int fd, const char* bytes, std::size_t size) {
    // A pipe may take only part of the data: of 10000 bytes, a write returning 4096 leaves 5904
    // for the next round. EINTR repeats the same write without moving the pointer.
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The sound track: `total` stereo frames, the music's first, then silence, in `format`. Runs on
// its own thread and owns `fd`, which it closes when done or when ffmpeg stops reading.
void send_sound_track(int fd, SampleFormat format, const std::vector<float>* music,
                      std::int64_t total) {
    std::string chunk;
    bool ok = true;
    // Sends 4096 frames at a time, so 10000 frames go as 4096, 4096 and 1808. `music` is a plain
    // pointer, so the vector must outlive this thread.
    for (std::int64_t first = 0; ok && first < total; first += 4096) {
        sound_track_chunk(format, *music, first, std::min<std::int64_t>(total - first, 4096),
                          chunk);
        // A failed write ends the loop, and the close below then marks the end of the sound for
        // ffmpeg.
        ok = write_all(fd, chunk.data(), chunk.size());
    }
    ::close(fd);
}

// A bigger pipe lets a whole frame or more wait for ffmpeg while the next one is computed.
void enlarge_pipe(int fd) {
    // Tries 4, 2 and 1 MiB and keeps the first size the kernel grants, since unprivileged
    // processes have a limit. If all three fail the pipe keeps its size: this affects speed, not
    // correctness.
    for (int size : {4 << 20, 2 << 20, 1 << 20}) {
        if (::fcntl(fd, F_SETPIPE_SZ, size) >= 0) {
            return;
        }
    }
}

}  // namespace

namespace video_system {

void close_descriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // With -1 stored, a second call does nothing and cannot close an unrelated file that was
        // given the same number.
        fd = -1;
    }
}

std::string failure_reason(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) {
        return "";
    }
    // For 20000 bytes of messages this reads 8192 from offset 11808; a 300-byte file is read whole
    // from offset 0.
    const off_t tail = std::min<off_t>(info.st_size, 8192);
    std::string text(static_cast<std::size_t>(tail), '\0');
    // pread leaves the file offset alone. ffmpeg writes through the same open file, so moving the
    // offset would change where its next message lands.
    const ssize_t got = ::pread(fd, text.data(), text.size(), info.st_size - tail);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return ffmpeg_failure_reason(text);
}

bool reserve_new_file(const std::string& path) {
    // O_EXCL makes the check and the creation one step, so two processes cannot both reserve the
    // same name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

long process_id() {
    return static_cast<long>(::getpid());
}

const char* missing_ffmpeg() {
    return "the ffmpeg program is not on PATH (on Debian: apt-get install ffmpeg)";
}

}  // namespace video_system

bool VideoOutput::start(const std::vector<float>* music, std::string& error) {
    const std::string where = "cannot make the video '" + path_ + "': ";
    // Unlike a pipe, a memory file needs no reader, so ffmpeg cannot block on its messages, and no
    // name is left on disk to remove.
    log_fd_ = ::memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    if (log_fd_ < 0) {
        error = where + "no room for ffmpeg's messages: " + describe_errno(errno);
        return false;
    }
    // -1 marks a descriptor not opened, so the error paths below close just what exists.
    int video_read = -1;
    int audio_read = -1;
    int audio_write = -1;
    if (!make_pipe(video_read, video_fd_) ||
        (music != nullptr && !make_pipe(audio_read, audio_write))) {
        // errno is read before the closes, which could overwrite it.
        error = where + "cannot make a pipe: " + describe_errno(errno);
        for (int fd : {video_read, audio_read, audio_write}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        return false;
    }
    enlarge_pipe(video_fd_);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

    ChildLaunch launch;
    launch.program = ffmpeg_;
    launch.args =
        ffmpeg_arguments(format_, fps_, EncodeInputs{"pipe:0", music != nullptr ? "pipe:3" : ""},
                         temp_path_, shape_);
    // Each pair is the child's descriptor number, then ours. Numbers 0 and 3 must match "pipe:0"
    // and "pipe:3" in the arguments above.
    launch.fds = {{0, video_read}, {2, log_fd_}};
    if (null_fd >= 0) {
        launch.fds.emplace_back(1, null_fd);
    }
    if (music != nullptr) {
        launch.fds.emplace_back(3, audio_read);
    }
    launch.own_process_group = true;
    const bool started = encoder_.start(launch, error);
    // Our copies of the read ends must go whether or not the launch worked. While one stayed open,
    // a write after ffmpeg's death would fill the pipe and block instead of failing with EPIPE.
    for (int fd : {video_read, audio_read, null_fd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!started) {
        error = where + error;
        // No thread exists yet to own this end, so it is closed here; after a good launch
        // send_sound_track closes it.
        if (audio_write >= 0) {
            ::close(audio_write);
        }
        return false;
    }
    if (music != nullptr) {
        audio_thread_ = std::thread(send_sound_track, audio_write, sample_format_of(format_), music,
                                    capture_audio_frames(passes_, fps_));
    }
    return true;
}

bool VideoOutput::write(std::int64_t, const std::uint32_t* frame, std::string& error) {
    const char* bytes = reinterpret_cast<const char*>(frame);
    std::size_t left = kFrameBytes;
    while (left > 0) {
        const ssize_t n = ::write(video_fd_, bytes, left);
        if (n > 0) {
            bytes += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            // Checked here because a signal can interrupt a write blocked on a full pipe. A
            // requested stop gives up in the middle of the frame; other signals just retry.
            if (interrupt_requested()) {
                error = "interrupted";
                return false;
            }
            continue;
        }
        // This branch needs SIGPIPE not to be at its default action, which would end the process
        // before write could return.
        if (n < 0 && errno == EPIPE) {
            error = encoder_failure();
            return false;
        }
        error = "cannot send frames to ffmpeg: " + describe_errno(errno);
        return false;
    }
    ++frames_sent_;
    return true;
}

void VideoOutput::stop_audio() {
    // Not joinable without music or after an earlier join. The join waits until the track is sent
    // or its write fails, so ffmpeg must still be reading or have ended.
    if (audio_thread_.joinable()) {
        audio_thread_.join();
    }
}

}  // namespace tessora
