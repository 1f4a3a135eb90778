// The system's side of tessora-render's destinations on Windows (see port/output_files.h):
// _wopen with _O_EXCL, and the device names every folder has.
#include "port/output_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/win32/win32_text.h"

namespace tessora {

std::FILE* create_new_file(const std::string& path) {
    const int fd =
        ::_wopen(platform::widen(path).c_str(),
                 _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::_wfdopen(fd, L"wb");
    if (file == nullptr) {
        const int saved = errno;
        ::_close(fd);
        ::_wremove(platform::widen(path).c_str());
        errno = saved;
    }
    return file;
}

bool names_system_device(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0) {
        return true;
    }
    // The last component, up to its first dot and without trailing blanks, in capitals.
    const std::size_t slash = path.find_last_of("/\\:");
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (stem == "NUL" || stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "CONIN$" ||
        stem == "CONOUT$") {
        return true;
    }
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

bool names_own_descriptor(const std::string&) {
    return false;
}

}  // namespace tessora
