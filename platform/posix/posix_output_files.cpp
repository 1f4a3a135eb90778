// The system's side of tessora-render's destinations on POSIX systems (see
// render/output_files.h): open(2) with O_EXCL.
#include "render/output_files.h"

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

bool names_system_device(const std::string&) {
    return false;
}

}  // namespace tessora
