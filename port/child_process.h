// Starting a helper program (ffmpeg) with an argument vector and chosen descriptors, and waiting
// for it; used by VideoOutput and the capture benchmark.
//
// No shell is involved: every argument reaches the program as it is, whatever characters it
// holds. The child gets default handling of SIGPIPE (the renderer ignores it), keeps the other
// signals as the renderer's own parent left them (what was ignored, as under nohup, stays
// ignored) and, when asked, a group of its own, so that the terminal's Ctrl-C reaches only the
// renderer, which then ends the child itself, and with it whatever the child started: on POSIX a
// process group (kill ends the group), on Windows a job object (kill ends the job, and the job
// ends with the ChildProcess, or with the renderer). One file per system:
// platform/posix/posix_child_process.cpp (posix_spawn) and
// platform/win32/win32_child_process.cpp (CreateProcessW; the child can be given only descriptors
// 0, 1 and 2, and inherits those three handles and no other).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessora {

// The full path of `name` found on PATH as execvp would find it (an executable regular file; on
// Windows also NAME.exe, PATH split at ';'); "" when there is none. A name holding a directory
// separator is returned as it is when it is executable.
std::string find_on_path(const std::string& name);

// A pipe whose two ends are close-on-exec (not inherited) and, on POSIX, numbered 10 or above (so
// they never collide with the descriptors a child is given); binary on Windows. Returns false with
// errno set.
bool make_pipe(int& read_end, int& write_end);

struct ChildLaunch {
    std::string program;                   // path of the executable (see find_on_path)
    std::vector<std::string> args;         // argv, argv[0] included
    std::vector<std::pair<int, int>> fds;  // {descriptor in the child, descriptor of ours}
    bool own_process_group = false;        // true: the child leads a group of its own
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

    // As wait, but gives up as soon as Ctrl-C or a termination request (interrupt_flag.h) has
    // arrived, before or during the wait, and returns kWaitInterrupted; the child then still
    // runs, for kill and wait.
    static constexpr int kWaitInterrupted = -2;
    int wait_unless_interrupted();

    // Ends a running child at once (SIGKILL; TerminateProcess on Windows), and its whole group
    // when it has one of its own; nothing otherwise.
    void kill();

    // Ends the child's group from another thread, while this object lives and the owner may be
    // waiting (Windows: the job, whose handle stays open until the destructor). POSIX: nothing,
    // since there a signal cuts the owner's wait short itself.
    void kill_group_from_any_thread();

  private:
    std::intptr_t pid_ = -1;    // process id (POSIX) or process handle (Windows); -1 when none
    std::intptr_t group_ = -1;  // POSIX: the process group's id; Windows: the job's handle
};

// "exit status 3", "killed by signal 9 (Killed)"; on Windows the exit code (an NTSTATUS such as
// 0xC0000005 for a crash).
std::string describe_status(int status);

}  // namespace tessora
