// The null port's child processes (port/child_process.h): no program can be found or started.
#include "port/child_process.h"

#include <cerrno>

namespace tessora {

std::string find_on_path(const std::string&) {
    return "";
}

bool make_pipe(int&, int&) {
    errno = ENOSYS;
    return false;
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::start(const ChildLaunch&, std::string& error) {
    error = "the null port cannot start programs";
    return false;
}

int ChildProcess::wait() {
    return -1;
}

int ChildProcess::wait_unless_interrupted() {
    return -1;
}

void ChildProcess::kill() {}

void ChildProcess::kill_group_from_any_thread() {}

std::string describe_status(int status) {
    return "exit status " + std::to_string(status);
}

}  // namespace tessora
