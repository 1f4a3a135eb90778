// Starting and waiting for a helper program with CreateProcessW (see port/child_process.h); the
// Windows build.
//
// The child's standard handles come from our C run-time descriptors (_get_osfhandle); only
// descriptors 0, 1 and 2 can be given, and one not given is the null device. The child inherits
// exactly those three (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), never another handle of ours that
// happens to be inheritable. Arguments are quoted by the rules CommandLineToArgvW and the C
// run-time use to split them again.
#include "port/child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <vector>

#include "port/file_names.h"
#include "port/interrupt_flag.h"
#include "platform/win32/win32_text.h"

namespace tessora {
namespace {

bool is_executable_file(const std::string& path) {
    return platform::is_regular_file(path);
}

// One argument as the C run-time's parser reads it back: quoted when it holds a space, a tab or
// a quote or is empty; backslashes doubled only where they precede a quote.
std::string quote_argument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        return arg;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, '\\');
    quoted.push_back('"');
    return quoted;
}

// The message of a Windows error code, without its line break and full stop.
std::string describe_error(DWORD code) {
    return platform::system_error_text(code);
}

}  // namespace

std::string find_on_path(const std::string& name) {
    if (name.empty()) {
        return "";
    }
    const bool has_extension = name.find('.') != std::string::npos;
    auto try_name = [&](const std::string& candidate) -> std::string {
        if (is_executable_file(candidate)) return candidate;
        if (!has_extension && is_executable_file(candidate + ".exe")) return candidate + ".exe";
        return "";
    };
    if (name.find_first_of("/\\:") != std::string::npos) {
        return try_name(name);
    }
    const wchar_t* path = ::_wgetenv(L"PATH");  // in UTF-8 below, as every name here
    const std::string dirs = path != nullptr ? platform::narrow(path, wcslen(path)) : "";
    std::size_t start = 0;
    for (;;) {
        const std::size_t semicolon = dirs.find(';', start);
        std::string dir = dirs.substr(
            start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
        if (!dir.empty()) {
            std::string found = try_name(dir + "\\" + name);
            if (!found.empty()) {
                return found;
            }
        }
        if (semicolon == std::string::npos) {
            return "";
        }
        start = semicolon + 1;
    }
}

bool make_pipe(int& read_end, int& write_end) {
    int fds[2];
    // 4 MB: a frame or more can wait in the pipe while the next one is computed.
    if (::_pipe(fds, 4 << 20, _O_BINARY | _O_NOINHERIT) != 0) {
        return false;
    }
    read_end = fds[0];
    write_end = fds[1];
    return true;
}

ChildProcess::~ChildProcess() {
    if (running()) {
        kill();
        wait();
    }
    if (group_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(group_));  // the job ends what is left in it
    }
}

namespace {

// A job whose processes all end when its last handle is closed; null when the system refuses.
HANDLE new_job() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

}  // namespace

bool ChildProcess::start(const ChildLaunch& launch, std::string& error) {
    HANDLE standard[3] = {nullptr, nullptr, nullptr};
    for (const auto& [child_fd, our_fd] : launch.fds) {
        if (child_fd < 0 || child_fd > 2) {
            error = "cannot start " + launch.program + ": descriptor " + std::to_string(child_fd) +
                    " cannot be handed to a program on Windows";
            return false;
        }
        standard[child_fd] = reinterpret_cast<HANDLE>(::_get_osfhandle(our_fd));
    }
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE null_device =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    // Inheritable duplicates of the handles the child gets; ours stay not inheritable, so no other
    // child started meanwhile holds them.
    HANDLE inherited[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        HANDLE source = standard[i] != nullptr && standard[i] != INVALID_HANDLE_VALUE ? standard[i]
                                                                                      : null_device;
        DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &inherited[i], 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    }

    std::string command_line;
    for (const std::string& arg : launch.args) {
        if (!command_line.empty()) command_line.push_back(' ');
        command_line += quote_argument(arg);
    }
    // Only the three duplicates are inherited: the list names them, and handle inheritance is on
    // for them alone.
    SIZE_T list_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<unsigned char> list_memory(list_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
    bool listed = InitializeProcThreadAttributeList(attributes, 1, 0, &list_size) != 0;
    const bool initialised = listed;
    listed =
        listed && UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                            inherited, sizeof inherited, nullptr, nullptr) != 0;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inherited[0];
    startup.StartupInfo.hStdOutput = inherited[1];
    startup.StartupInfo.hStdError = inherited[2];
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    // Started suspended when it goes into a job, so that it starts nothing before it is in it.
    const DWORD flags =
        (launch.own_process_group ? CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED : 0) |
        EXTENDED_STARTUPINFO_PRESENT;
    // The wide call: the program's and the output's names are UTF-8, which the ANSI one would
    // read in the ANSI code page.
    const std::wstring program = platform::widen(launch.program);
    std::wstring wide_command_line = platform::widen(command_line);
    const BOOL started =
        listed && CreateProcessW(program.c_str(), wide_command_line.data(), nullptr, nullptr, TRUE,
                                 flags, nullptr, nullptr, &startup.StartupInfo, &process);
    const DWORD failure = started ? 0 : GetLastError();
    if (initialised) DeleteProcThreadAttributeList(attributes);
    for (HANDLE handle : inherited) {
        if (handle != nullptr) CloseHandle(handle);
    }
    if (null_device != INVALID_HANDLE_VALUE) CloseHandle(null_device);
    if (!started) {
        error = "cannot start " + launch.program + ": " + describe_error(failure);
        return false;
    }
    if (launch.own_process_group) {
        // Without a job (a system that refuses one) the child still runs, ended alone by kill.
        HANDLE job = new_job();
        if (job != nullptr && AssignProcessToJobObject(job, process.hProcess)) {
            if (group_ != -1) CloseHandle(reinterpret_cast<HANDLE>(group_));
            group_ = reinterpret_cast<std::intptr_t>(job);
        } else if (job != nullptr) {
            CloseHandle(job);
        }
        ResumeThread(process.hThread);
    }
    CloseHandle(process.hThread);
    pid_ = reinterpret_cast<std::intptr_t>(process.hProcess);
    return true;
}

int ChildProcess::wait() {
    if (!running()) {
        return -1;
    }
    HANDLE process = reinterpret_cast<HANDLE>(pid_);
    DWORD code = 0;
    const bool waited = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(process, &code);
    CloseHandle(process);
    pid_ = -1;
    // Exit codes are 32-bit; a crash's NTSTATUS (0xC0000005) must not read as "no child" (-1):
    // its top bit is dropped here and put back by describe_status.
    return waited ? static_cast<int>(code & 0x7fffffffu) : -1;
}

int ChildProcess::wait_unless_interrupted() {
    if (!running()) {
        return -1;
    }
    HANDLE process = reinterpret_cast<HANDLE>(pid_);
    // The console's handler runs on a thread of its own: look at the flag every 100 ms.
    for (;;) {
        if (interrupt_requested()) {
            return kWaitInterrupted;
        }
        const DWORD waited = WaitForSingleObject(process, 100);
        if (waited == WAIT_TIMEOUT) {
            continue;
        }
        DWORD code = 0;
        const bool ended = waited == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
        CloseHandle(process);
        pid_ = -1;
        return ended ? static_cast<int>(code & 0x7fffffffu) : -1;
    }
}

void ChildProcess::kill() {
    if (running()) {
        if (group_ != -1) TerminateJobObject(reinterpret_cast<HANDLE>(group_), 1);
        TerminateProcess(reinterpret_cast<HANDLE>(pid_), 1);
    }
}

void ChildProcess::kill_group_from_any_thread() {
    if (group_ != -1) TerminateJobObject(reinterpret_cast<HANDLE>(group_), 1);
}

std::string describe_status(int status) {
    if (status < 0) {
        return "an unknown status";
    }
    if (static_cast<unsigned>(status) >= 0x40000000u) {
        char text[32];
        std::snprintf(text, sizeof text, "exception 0x%08X",
                      static_cast<unsigned>(status) | 0x80000000u);
        return "ended by " + std::string(text);
    }
    return "exit status " + std::to_string(status);
}

}  // namespace tessora
