// The video capture output of tessora-render on Windows: ffmpeg reads the frames from its standard
// input and the sound track from a temporary file (see video_output.h).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include "driver/frame_pass.h"
#include "platform/file_names.h"
#include "platform/win32/win32_text.h"
#include "platform/replace_file.h"
#include "platform/interrupt_flag.h"
#include "render/sound_track.h"
#include "render/video_checks.h"
#include "render/video_output_system.h"
#include "render/video_output.h"

namespace tessora {
namespace {

using video_system::describe_errno;

// Feeds frames to an ffmpeg child through its standard input, with the sound track written to a
// temporary file beforehand. start() opens the message file, writes the whole sound track, makes
// the pipe and launches the child, in that order; write() sends one frame per call. There is no
// sound thread here, so stop_audio() deletes the sound file instead, which must wait until ffmpeg
// no longer has it open. sound_path_ carries the file's name between the two and is empty when
// there is nothing to delete.
constexpr std::size_t kFrameBytes =
    static_cast<std::size_t>(kFrameWidth) * kFrameHeight * sizeof(std::uint32_t);

// Writes all of `bytes` to a C run-time descriptor. False with errno set when it fails.
bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        // _write takes an unsigned count but returns an int, so each call is kept to 1 MiB:
        // 2500000 bytes go as 1048576, 1048576 and 402848.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 20));
        const int n = ::_write(fd, bytes, chunk);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the sound track, `total` stereo frames (the music's first, then silence) in `format`,
// into `path`.
bool write_sound_track(const std::string& path, SampleFormat format,
                       const std::vector<float>& music, std::int64_t total) {
    // Binary mode matters: text mode would expand each 0x0A byte to two bytes and shift the
    // samples after it. The descriptor is not inherited, as ffmpeg opens the file by its path.
    const int fd =
        ::_wopen(platform::widen(path).c_str(),
                 _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return false;
    }
    std::string chunk;
    bool ok = true;
    // Steps of 4096 frames keep the buffer small; 9000 frames go as 4096, 4096 and 808.
    for (std::int64_t first = 0; ok && first < total; first += 4096) {
        sound_track_chunk(format, music, first, std::min<std::int64_t>(total - first, 4096), chunk);
        ok = write_all(fd, chunk.data(), chunk.size());
    }
    // _close stands first so that it runs even after a failed write. A failing close also counts
    // as a failure of the track.
    return ::_close(fd) == 0 && ok;
}

}  // namespace

namespace video_system {

void close_descriptor(int& fd) {
    if (fd >= 0) {
        ::_close(fd);
        // Storing -1 makes a repeated call harmless.
        fd = -1;
    }
}

std::string failure_reason(int fd) {
    if (fd < 0) {
        return "";
    }
    // Seeking to the end returns that position, which is the size; -1 for a failed seek is caught
    // by the same test as an empty file.
    const std::int64_t size = ::_lseeki64(fd, 0, SEEK_END);
    if (size <= 0) {
        return "";
    }
    // For 10000 bytes of messages, the last 8192 are read from offset 1808.
    const std::int64_t tail = std::min<std::int64_t>(size, 8192);
    std::string text(static_cast<std::size_t>(tail), '\0');
    ::_lseeki64(fd, size - tail, SEEK_SET);
    const int got = ::_read(fd, text.data(), static_cast<unsigned>(text.size()));
    // A short read trims the text to what arrived, and a failed one (-1) leaves it empty.
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return ffmpeg_failure_reason(text);
}

bool reserve_new_file(const std::string& path) {
    // _O_EXCL refuses an existing file in the same step that creates a new one, so a name cannot
    // be reserved twice.
    const int fd = ::_wopen(platform::widen(path).c_str(),
                            _O_WRONLY | _O_CREAT | _O_EXCL | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return false;
    }
    ::_close(fd);
    return true;
}

long process_id() {
    return static_cast<long>(::_getpid());
}

const char* missing_ffmpeg() {
    return "the ffmpeg program (ffmpeg.exe) is not on PATH";
}

}  // namespace video_system

bool VideoOutput::start(const std::vector<float>* music, std::string& error) {
    const std::string where = "cannot make the video '" + path_ + "': ";
    // ffmpeg's messages: a temporary file the system deletes when it is closed.
    const std::string log_path = temp_path_ + ".log";
    // Opened for reading as well, because failure_reason reads the messages back through this same
    // descriptor.
    log_fd_ = ::_wopen(platform::widen(log_path).c_str(),
                       _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY,
                       _S_IREAD | _S_IWRITE);
    if (log_fd_ < 0) {
        error = where + "no room for ffmpeg's messages: " + describe_errno(errno);
        return false;
    }
    // The file must be complete before the launch, since ffmpeg reads it by path from its start.
    if (music != nullptr) {
        sound_path_ = temp_path_ + ".pcm";
        if (!write_sound_track(sound_path_, sample_format_of(format_), *music,
                               capture_audio_frames(passes_, fps_))) {
            error = where + "cannot write the sound track: " + describe_errno(errno);
            platform::remove_file(sound_path_);
            // Cleared so that stop_audio does not try to delete the file again. Failures further
            // down keep the name, which lets stop_audio remove the file.
            sound_path_.clear();
            return false;
        }
    }
    int video_read = -1;
    if (!make_pipe(video_read, video_fd_)) {
        error = where + "cannot make a pipe: " + describe_errno(errno);
        return false;
    }

    ChildLaunch launch;
    launch.program = ffmpeg_;
    // Frames come from standard input, matching descriptor 0 in the list below; without music the
    // sound input is an empty string.
    launch.args = ffmpeg_arguments(
        format_, fps_, EncodeInputs{"pipe:0", music != nullptr ? file_url(sound_path_) : ""},
        temp_path_, shape_);
    launch.fds = {{0, video_read}, {2, log_fd_}};  // standard output: the null device
    launch.own_process_group = true;
    // Our read end is closed right after this, whatever the result. Left open, it would keep the
    // pipe alive after ffmpeg's death and a write could block for good.
    const bool started = encoder_.start(launch, error);
    ::_close(video_read);
    if (!started) {
        error = where + error;
        return false;
    }
    return true;
}

bool VideoOutput::write(std::int64_t, const std::uint32_t* frame, std::string& error) {
    // Tested once per frame: a request that arrives during a blocked write is seen at the next
    // call.
    if (interrupt_requested()) {
        error = "interrupted";
        return false;
    }
    if (!write_all(video_fd_, reinterpret_cast<const char*>(frame), kFrameBytes)) {
        // A pipe whose reader has gone: ffmpeg has ended or is ending.
        if (errno == EPIPE || errno == EINVAL) {
            // ffmpeg's own reason says more than the pipe error, so it replaces the errno text.
            error = encoder_failure();
            return false;
        }
        error = "cannot send frames to ffmpeg: " + describe_errno(errno);
        return false;
    }
    // Counts whole frames only; every failure above returns before this.
    ++frames_sent_;
    return true;
}

void VideoOutput::stop_audio() {
    if (!sound_path_.empty()) {
        platform::remove_file(sound_path_);
        sound_path_.clear();
    }
}

}  // namespace tessora
