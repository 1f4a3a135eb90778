// The system's side of tessora-render's destinations (render/destination.h): making a file that
// no other run can hold, telling a device apart from a file, and the words for an errno. One file
// per system: platform/posix/posix_output_files.cpp, platform/win32/win32_output_files.cpp.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace tessora {

// Creates `path` (UTF-8) as a new file, failing when anything of that name exists (O_EXCL), and
// opens it for binary writing; not inherited by programs the renderer starts. Null with errno
// set (EEXIST when the name is taken).
std::FILE* create_new_file(const std::string& path);

// Whether `path` names a device or a descriptor by a name that is not an ordinary file's: on
// Windows NUL, CON, PRN, AUX, COM1-9, LPT1-9 (in any folder, with any extension) and names in the
// device space (starting with two backslashes, a dot and a backslash); on POSIX a name of one of
// the process's descriptors, directly or through links (/dev/stdout, /dev/fd/N, /proc/self/fd/N),
// whatever file it holds. (Other devices and FIFOs std::filesystem tells apart.)
bool names_system_device(const std::string& path);

// Whether `path` names one of this process's own descriptors (POSIX: /dev/stdout, /dev/fd/N,
// /proc/self/fd/N, directly or through links), which another program given the name would take
// for its own. Always false on Windows.
bool names_own_descriptor(const std::string& path);

// errno's words ("No space left on device"); "unknown error" for 0.
inline std::string describe_errno(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

}  // namespace tessora
