// File names as UTF-8 strings and std::filesystem paths, one into the other, on every system;
// used by port/file_names.h and whatever builds paths from names (the music search).
//
// char8_t strings go between the two: std::filesystem converts those to the system's own encoding
// everywhere, where a narrow path on Windows would be read in the ANSI code page.
#pragma once

#include <filesystem>
#include <string>

namespace tessora::platform {

// The std::filesystem path of a UTF-8 name, and the UTF-8 name of a path.
inline std::filesystem::path file_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8_name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace tessora::platform
