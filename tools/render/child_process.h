// Starting a helper program (ffmpeg) with an argument vector and chosen descriptors, and waiting for it; used by VideoOutput and the capture benchmark.
//
// No shell is involved: every argument reaches the program as it is, whatever characters it
// holds. The child gets default handling of SIGPIPE (the renderer ignores it) and, when asked,
// a process group of its own, so that the terminal's Ctrl-C reaches only the renderer, which then
// ends the child itself. Linux/POSIX only (posix_spawn).
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tessora {

// The full path of `name` found on PATH as execvp would find it (an executable regular file);
// "" when there is none. A name holding '/' is returned as it is when it is executable.
std::string find_on_path(const std::string& name);

// A pipe whose two ends are close-on-exec and numbered 10 or above (so they never collide with
// the descriptors a child is given). Returns false with errno set.
bool make_pipe(int& read_end, int& write_end);

struct ChildLaunch {
    std::string program;                   // path of the executable (see find_on_path)
    std::vector<std::string> args;         // argv, argv[0] included
    std::vector<std::pair<int, int>> fds;  // {descriptor in the child, descriptor of ours}
    bool own_process_group = false;        // true: the child leads a new process group
};

// One child process. The owner starts it, waits for it (or ends it); the destructor kills and
// reaps a child that is still running, so none is ever left behind.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program. Descriptors of ours that are not given in `fds` are not inherited when
    // they are close-on-exec. Returns false with `error` set (one line) when it cannot start.
    bool start(const ChildLaunch& launch, std::string& error);

    bool running() const { return pid_ > 0; }

    // Waits for the child to end and returns its wait status (see describe_status); -1 when no
    // child is running.
    int wait();

    // Sends `signal` to a running child (nothing otherwise).
    void signal(int signal);

  private:
    pid_t pid_ = -1;
};

// "exit status 3", "killed by signal 9 (Killed)".
std::string describe_status(int status);

}  // namespace tessora
