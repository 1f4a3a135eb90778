// Starting and waiting for a helper program with posix_spawn (see port/child_process.h); the
// Linux build.
#include "port/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "port/interrupt_flag.h"

extern char** environ;

namespace tessora {
namespace {

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Moves a descriptor to 10 or above, close-on-exec; closes the original.
int raise_descriptor(int fd) {
    const int raised = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return raised;
}

}  // namespace

std::string find_on_path(const std::string& name) {
    if (name.empty()) {
        return "";
    }
    if (name.find('/') != std::string::npos) {
        return is_executable_file(name) ? name : "";
    }
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = dirs.find(':', start);
        const std::string entry =
            dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty entry means the working directory. (Built, not assigned: GCC 12 at -O3 takes
        // assigning "." to the string for an overlapping copy, a false -Wrestrict.)
        std::string candidate = (entry.empty() ? std::string(".") : entry) + "/" + name;
        if (is_executable_file(candidate)) {
            return candidate;
        }
        if (colon == std::string::npos) {
            return "";
        }
        start = colon + 1;
    }
}

bool make_pipe(int& read_end, int& write_end) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    read_end = raise_descriptor(fds[0]);
    write_end = raise_descriptor(fds[1]);
    if (read_end < 0 || write_end < 0) {
        const int saved = errno;
        if (read_end >= 0) {
            ::close(read_end);
        }
        if (write_end >= 0) {
            ::close(write_end);
        }
        errno = saved;
        return false;
    }
    return true;
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill();
        wait();
    }
}

bool ChildProcess::start(const ChildLaunch& launch, std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (const auto& [child_fd, our_fd] : launch.fds) {
        posix_spawn_file_actions_adddup2(&actions, our_fd, child_fd);
    }
    // SIGPIPE back to its default (ours is ignored on purpose). The signals we catch are at
    // their default in the child anyway (a handler does not survive exec), and those our parent
    // had us ignore stay ignored there too.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (launch.own_process_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<char*> argv;
    argv.reserve(launch.args.size() + 1);
    for (const std::string& arg : launch.args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int result =
        ::posix_spawn(&pid, launch.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = "cannot start " + launch.program + ": " + std::strerror(result);
        return false;
    }
    pid_ = pid;
    group_ = launch.own_process_group ? pid : -1;
    return true;
}

int ChildProcess::wait() {
    if (!running()) {
        return -1;
    }
    int status = 0;
    pid_t got = -1;
    do {
        got = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
    } while (got < 0 && errno == EINTR);
    pid_ = -1;
    return got < 0 ? -1 : status;
}

int ChildProcess::wait_unless_interrupted() {
    if (!running()) {
        return -1;
    }
    int status = 0;
    for (;;) {
        // A signal that lands between this look and waitpid is seen once the child has ended.
        if (interrupt_requested()) {
            return kWaitInterrupted;
        }
        const pid_t got = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
        if (got >= 0 || errno != EINTR) {
            pid_ = -1;
            return got < 0 ? -1 : status;
        }
    }
}

void ChildProcess::kill() {
    if (running()) {
        // The leader is not reaped yet, so its group's id is still its own.
        ::kill(group_ > 0 ? -static_cast<pid_t>(group_) : static_cast<pid_t>(pid_), SIGKILL);
    }
}

void ChildProcess::kill_group_from_any_thread() {}

std::string describe_status(int status) {
    if (status < 0) {
        return "an unknown status";
    }
    if (WIFEXITED(status)) {
        return "exit status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }
    return "status " + std::to_string(status);
}

}  // namespace tessora
