// The pipes between tessora-render.exe and ffmpeg.exe: frames on its standard input, the sound
// track through a named pipe it opens by name, its messages in a temporary file (see
// port/video_pipe.h).
#include "port/video_pipe.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <thread>

#include "port/interrupt_flag.h"
#include "platform/win32/win32_text.h"
#include "port/child_process.h"
#include "port/output_files.h"
#include "render/ffmpeg_command.h"

namespace tessora {
namespace {

void close_descriptor(int& fd) {
    if (fd >= 0) {
        ::_close(fd);
        fd = -1;
    }
}

// A name no other pipe of this machine has: the process id and a count.
std::string new_pipe_name() {
    static std::atomic<unsigned> count{0};
    return "\\\\.\\pipe\\tessora-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(count++);
}

// Writes all of `bytes` to a pipe handle. False when the reader has gone or the write fails.
bool write_handle(HANDLE pipe, const char* bytes, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(pipe, bytes, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

}  // namespace

struct VideoPipe::System {
    int video_fd = -1;                    // our end of ffmpeg's standard input
    int video_read = -1;                  // ffmpeg's end, until it has started
    int log_fd = -1;                      // ffmpeg's standard error: a file deleted when closed
    HANDLE sound = INVALID_HANDLE_VALUE;  // the named pipe's server end, until the thread takes it
    std::string sound_name;
    std::atomic<bool> sound_stop{false};
    std::thread sound_thread;
    // Ends ffmpeg's job when Ctrl-C arrives: the console's handler cuts no call short, and a
    // write to an ffmpeg that stopped reading would wait forever; with its reader gone the write
    // fails at once.
    std::atomic<bool> watch_stop{false};
    std::thread watcher;

    void stop_watching() {
        if (watcher.joinable()) {
            watch_stop = true;
            watcher.join();
        }
    }

    // The thread may wait for ffmpeg to open the pipe, which an ffmpeg that failed early never
    // does: connecting to it ourselves ends that wait, and the thread then sees the stop.
    void join_sound() {
        if (sound_thread.joinable()) {
            sound_stop = true;
            HANDLE client = CreateFileW(platform::widen(sound_name).c_str(), GENERIC_READ, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
            if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
            sound_thread.join();
        }
        if (sound != INVALID_HANDLE_VALUE) {
            CloseHandle(sound);
            sound = INVALID_HANDLE_VALUE;
        }
    }
};

VideoPipe::VideoPipe() : system_(std::make_unique<System>()) {}

VideoPipe::~VideoPipe() {
    abandon();  // here, where System is complete
}

bool VideoPipe::open(const std::string& video_path, bool with_sound, EncodeInputs& inputs,
                     std::string& error) {
    System& s = *system_;
    // ffmpeg's messages: a temporary file the system deletes when it is closed.
    s.log_fd = ::_wopen(platform::widen(video_path + ".log").c_str(),
                        _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY,
                        _S_IREAD | _S_IWRITE);
    if (s.log_fd < 0) {
        error = "no room for ffmpeg's messages: " + describe_errno(errno);
        return false;
    }
    if (!make_pipe(s.video_read, s.video_fd)) {
        error = "cannot make a pipe: " + describe_errno(errno);
        abandon();
        return false;
    }
    inputs.video = "pipe:0";
    inputs.audio.clear();
    if (with_sound) {
        s.sound_name = new_pipe_name();
        // One instance, written by us, read by a client on this machine; not inheritable.
        s.sound = CreateNamedPipeW(platform::widen(s.sound_name).c_str(),
                                   PIPE_ACCESS_OUTBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                   1 << 20, 0, 0, nullptr);
        if (s.sound == INVALID_HANDLE_VALUE) {
            error = "cannot make a pipe: " + platform::system_error_text(GetLastError());
            abandon();
            return false;
        }
        inputs.audio = file_url(s.sound_name);
    }
    return true;
}

bool VideoPipe::start(const std::string& program, const std::vector<std::string>& args,
                      std::string& error) {
    System& s = *system_;
    ChildLaunch launch;
    launch.program = program;
    launch.args = args;
    launch.fds = {{0, s.video_read}, {2, s.log_fd}};  // standard output: the null device
    launch.own_process_group = true;
    const bool started = encoder_.start(launch, error);
    close_descriptor(s.video_read);
    if (started) {
        s.watcher = std::thread([&s, this] {
            while (!s.watch_stop) {
                if (interrupt_requested()) {
                    encoder_.kill_group_from_any_thread();
                    return;
                }
                Sleep(50);
            }
        });
    }
    return started;
}

void VideoPipe::send_sound(std::function<bool(std::string&)> next) {
    System& s = *system_;
    if (s.sound == INVALID_HANDLE_VALUE) {
        return;
    }
    const HANDLE pipe = s.sound;
    s.sound = INVALID_HANDLE_VALUE;
    s.sound_thread = std::thread([pipe, &stop = s.sound_stop, next = std::move(next)] {
        const bool connected =
            ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
        std::string chunk;
        while (connected && !stop && next(chunk) &&
               write_handle(pipe, chunk.data(), chunk.size())) {}
        FlushFileBuffers(pipe);
        CloseHandle(pipe);
    });
}

VideoPipe::Sent VideoPipe::send_frame(const void* bytes, std::size_t size, std::string& error) {
    // The console's handler runs on a thread of its own and cuts no call short: look first.
    if (interrupt_requested()) {
        return Sent::interrupted;
    }
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 20));
        const int n = ::_write(system_->video_fd, at, chunk);
        if (n <= 0) {
            // A pipe whose reader has gone: ffmpeg has ended or is ending.
            if (errno == EPIPE || errno == EINVAL) {
                return Sent::closed;
            }
            error = "cannot send frames to ffmpeg: " + describe_errno(errno);
            return Sent::failed;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return Sent::ok;
}

void VideoPipe::close_frames() {
    close_descriptor(system_->video_fd);
}

void VideoPipe::close_child_ends() {
    close_descriptor(system_->video_read);
}

void VideoPipe::join_sound() {
    system_->join_sound();
}

void VideoPipe::close_messages() {
    system_->stop_watching();
    close_descriptor(system_->log_fd);
}

std::string VideoPipe::messages() const {
    const int fd = system_->log_fd;
    if (fd < 0) {
        return "";
    }
    const std::int64_t size = ::_lseeki64(fd, 0, SEEK_END);
    if (size <= 0) {
        return "";
    }
    const std::int64_t tail = std::min<std::int64_t>(size, 8192);
    std::string text(static_cast<std::size_t>(tail), '\0');
    ::_lseeki64(fd, size - tail, SEEK_SET);
    const int got = ::_read(fd, text.data(), static_cast<unsigned>(text.size()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

const char* missing_ffmpeg_hint() {
    return "the ffmpeg program (ffmpeg.exe) is not on PATH";
}

}  // namespace tessora
