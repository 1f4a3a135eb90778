// File names as UTF-8 on Windows, through the wide calls (_wfopen, CommandLineToArgvW); see
// file_names.h. Also the UTF-8 conversions of win32_text.h.
#include "port/file_names.h"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/win32/win32_text.h"

namespace tessora::platform {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(const wchar_t* wide, std::size_t length) {
    if (length == 0) return {};
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::string narrow(const std::wstring& wide) {
    return narrow(wide.data(), wide.size());
}

std::string system_error_text(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length != 0 && text != nullptr ? narrow(text, length) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.'))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(code) : words;
}

std::FILE* open_file(const std::string& path, const char* mode) {
    // Not inherited: _O_NOINHERIT on the descriptor, then a stream over it. (fopen's "N" letter
    // says the same, but the system msvcrt.dll the programs link predates it in some versions
    // and ignores letters it does not know.) tessora-render starts ffmpeg, and an inherited
    // handle of a raw output kept that file open in ffmpeg, so that renaming it over its
    // destination failed with a sharing violation while ffmpeg still ran.
    const std::string letters = mode;
    const bool plus = letters.find('+') != std::string::npos;
    int flags = _O_NOINHERIT | (letters.find('t') != std::string::npos ? _O_TEXT : _O_BINARY);
    switch (letters.empty() ? 'r' : letters[0]) {
        case 'w':
            flags |= (plus ? _O_RDWR : _O_WRONLY) | _O_CREAT | _O_TRUNC;
            break;
        case 'a':
            flags |= (plus ? _O_RDWR : _O_WRONLY) | _O_CREAT | _O_APPEND;
            break;
        default:
            flags |= plus ? _O_RDWR : _O_RDONLY;
            break;
    }
    const int fd = _wopen(widen(path).c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _wfdopen(fd, widen(mode).c_str());
    if (file == nullptr) _close(fd);
    return file;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) {  // out of memory: the C run-time's, as they are
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
        return arguments;
    }
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(wide[i], wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

bool can_write_into(const std::string& dir) {
    return _waccess(widen(dir).c_str(), 2) == 0;  // 2: W_OK
}

bool seek_file(std::FILE* file, std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        errno = EOVERFLOW;
        return false;
    }
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

std::int64_t file_length(std::FILE* file) {
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(file);
}

bool is_regular_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(file_path(path), error);
}

}  // namespace tessora::platform
