// The system's side of tessora-render's destinations on POSIX systems (see
// port/output_files.h): open(2) with O_EXCL.
#include "port/output_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace tessora {

std::FILE* create_new_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int saved = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = saved;
    }
    return file;
}

bool names_system_device(const std::string& path) {
    return names_own_descriptor(path);
}

bool names_own_descriptor(const std::string& path) {
    // Through its links: a name of one of this process's descriptors (/dev/stdout, /dev/fd/N,
    // /proc/self/fd/N) is written into, whatever file the descriptor holds.
    std::string name = path;
    for (int hop = 0; hop < 40; ++hop) {
        if (name.rfind("/dev/fd/", 0) == 0 ||
            (name.rfind("/proc/", 0) == 0 && name.find("/fd/") != std::string::npos)) {
            return true;
        }
        char target[4096];
        const ssize_t size = ::readlink(name.c_str(), target, sizeof target - 1);
        if (size <= 0) {
            return false;
        }
        const std::string next(target, static_cast<std::size_t>(size));
        const std::size_t slash = name.rfind('/');
        name = next.front() == '/' || slash == std::string::npos ? next
                                                                 : name.substr(0, slash + 1) + next;
    }
    return false;
}

}  // namespace tessora
