// File names as UTF-8 on every system: opening files, paths for std::filesystem, the command line's
// arguments; used by the entry points, the music decoder and tessora-render.
//
// Every file name the program handles is a std::string of UTF-8. On Linux that is what the system
// takes. On Windows the narrow calls (fopen, GetModuleFileNameA, the C run-time's argv) speak the
// ANSI code page, which cannot spell most names (a folder `Łukasz`, `Пример` or `例え` under code
// page 1252), and libstdc++ reads a narrow std::filesystem::path there byte by byte as code points,
// so a search and an open would disagree about the name. So on Windows each of these goes through
// the wide calls (_wfopen, CommandLineToArgvW over GetCommandLineW), converting from and to UTF-8
// at the call.
//
// One file per system for what needs the system: posix_file_names.cpp, win32_file_names.cpp.
// Limitations: a name that is not valid UTF-8 (possible on Linux, where any bytes go) passes
// through unchanged on Linux; on Windows its invalid sequences become U+FFFD and the file is not
// found.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/utf8_path.h"

namespace tessora::platform {

// std::fopen of the UTF-8 name `path` with `mode` ("rb", "wb"); null when it cannot be opened.
// On Windows the file's handle is not inherited by programs the caller starts.
std::FILE* open_file(const std::string& path, const char* mode);

// The program's arguments argv[1 .. argc-1] in UTF-8. On Linux `argv` as given; on Windows the
// process's wide command line split as the C run-time splits it (the count may differ from argc
// only if the two disagree, and then the wide one is used).
std::vector<std::string> program_arguments(int argc, char** argv);

// Whether the program may write into the directory of the UTF-8 name `dir` (access with W_OK;
// on Windows that only looks at the read-only attribute). Leaves errno set when not.
bool can_write_into(const std::string& dir);

// Moves `file` to byte `offset` from its start, beyond 2 GiB on every system; false when it
// cannot (errno set).
bool seek_file(std::FILE* file, std::uint64_t offset);

// The length of `file` in bytes, leaving it at its end; -1 when it cannot be told (errno set).
std::int64_t file_length(std::FILE* file);

// Whether the UTF-8 name `path` is a regular file (false on any error).
bool is_regular_file(const std::string& path);

// Removes the file of the UTF-8 name `path`; false when there was none or it cannot be removed.
inline bool remove_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::remove(file_path(path), error);
}

}  // namespace tessora::platform
