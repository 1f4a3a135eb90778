// The pipes between tessora-render and ffmpeg on POSIX systems: frames on its standard input, the
// sound track on its descriptor 3, its messages in a memory file (see port/video_pipe.h).
#include "port/video_pipe.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "port/interrupt_flag.h"
#include "port/child_process.h"
#include "port/output_files.h"

namespace tessora {
namespace {

// How long a write to a full pipe waits before it looks for Ctrl-C again.
constexpr int kLookEveryMs = 100;

void close_descriptor(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Writes all of `bytes`; retries interrupted writes. False with errno set when the pipe fails.
bool write_all(int fd, const char* bytes, std::size_t size) {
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

// A bigger pipe lets a whole frame or more wait for ffmpeg while the next one is computed.
void enlarge_pipe(int fd) {
    for (int size : {4 << 20, 2 << 20, 1 << 20}) {
        if (::fcntl(fd, F_SETPIPE_SZ, size) >= 0) {
            return;
        }
    }
}

}  // namespace

struct VideoPipe::System {
    int video_fd = -1;    // our end of ffmpeg's standard input (non-blocking)
    int video_read = -1;  // ffmpeg's end, until it has started
    int sound_fd = -1;    // our end of the sound track's pipe, until the thread takes it
    int sound_read = -1;  // ffmpeg's descriptor 3, until it has started
    int log_fd = -1;      // ffmpeg's standard error: an anonymous memory file
    std::thread sound_thread;
};

VideoPipe::VideoPipe() : system_(std::make_unique<System>()) {}

VideoPipe::~VideoPipe() {
    abandon();  // here, where System is complete
}

bool VideoPipe::open(const std::string&, bool with_sound, EncodeInputs& inputs,
                     std::string& error) {
    System& s = *system_;
    s.log_fd = ::memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    if (s.log_fd < 0) {
        error = "no room for ffmpeg's messages: " + describe_errno(errno);
        return false;
    }
    if (!make_pipe(s.video_read, s.video_fd) ||
        (with_sound && !make_pipe(s.sound_read, s.sound_fd))) {
        error = "cannot make a pipe: " + describe_errno(errno);
        abandon();
        return false;
    }
    enlarge_pipe(s.video_fd);
    // Our end only (ffmpeg's end is another open file): a write never blocks, so a wait for
    // room in the pipe can look for Ctrl-C, whenever it arrives.
    ::fcntl(s.video_fd, F_SETFL, ::fcntl(s.video_fd, F_GETFL) | O_NONBLOCK);
    inputs.video = "pipe:0";
    inputs.audio = with_sound ? "pipe:3" : "";
    return true;
}

bool VideoPipe::start(const std::string& program, const std::vector<std::string>& args,
                      std::string& error) {
    System& s = *system_;
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ChildLaunch launch;
    launch.program = program;
    launch.args = args;
    launch.fds = {{0, s.video_read}, {2, s.log_fd}};
    if (null_fd >= 0) {
        launch.fds.emplace_back(1, null_fd);
    }
    if (s.sound_read >= 0) {
        launch.fds.emplace_back(3, s.sound_read);
    }
    launch.own_process_group = true;
    const bool started = encoder_.start(launch, error);
    if (null_fd >= 0) {
        ::close(null_fd);
    }
    close_child_ends();  // ffmpeg holds them now; ours would keep its inputs from ending
    return started;
}

void VideoPipe::send_sound(std::function<bool(std::string&)> next) {
    System& s = *system_;
    if (s.sound_fd < 0) {
        return;
    }
    const int fd = s.sound_fd;
    s.sound_fd = -1;
    s.sound_thread = std::thread([fd, next = std::move(next)] {
        // Ctrl-C and termination requests go to the thread that writes frames or waits for
        // ffmpeg, whose call they cut short; this one would only swallow them.
        sigset_t requests;
        sigemptyset(&requests);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&requests, signal_number);
        }
        pthread_sigmask(SIG_BLOCK, &requests, nullptr);
        std::string chunk;
        while (next(chunk) && write_all(fd, chunk.data(), chunk.size())) {}
        ::close(fd);
    });
}

VideoPipe::Sent VideoPipe::send_frame(const void* bytes, std::size_t size, std::string& error) {
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        if (interrupt_requested()) {
            return Sent::interrupted;
        }
        const ssize_t n = ::write(system_->video_fd, at, size);
        if (n > 0) {
            at += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // The pipe is full: wait for room, or for a Ctrl-C that cuts the wait short.
            pollfd room{system_->video_fd, POLLOUT, 0};
            ::poll(&room, 1, kLookEveryMs);
            continue;
        }
        if (n < 0 && errno == EPIPE) {
            return Sent::closed;
        }
        error = "cannot send frames to ffmpeg: " + describe_errno(errno);
        return Sent::failed;
    }
    return Sent::ok;
}

void VideoPipe::close_frames() {
    close_descriptor(system_->video_fd);
}

void VideoPipe::close_child_ends() {
    close_descriptor(system_->video_read);
    close_descriptor(system_->sound_read);
}

void VideoPipe::join_sound() {
    if (system_->sound_thread.joinable()) {
        system_->sound_thread.join();
    }
    close_descriptor(system_->sound_fd);
}

void VideoPipe::close_messages() {
    close_descriptor(system_->log_fd);
}

std::string VideoPipe::messages() const {
    const int fd = system_->log_fd;
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) {
        return "";
    }
    const off_t tail = std::min<off_t>(info.st_size, 8192);
    std::string text(static_cast<std::size_t>(tail), '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), info.st_size - tail);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

const char* missing_ffmpeg_hint() {
    return "the ffmpeg program is not on PATH (on Debian: apt-get install ffmpeg)";
}

}  // namespace tessora
