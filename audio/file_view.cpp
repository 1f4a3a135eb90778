// The byte window of a music file that every format's decoder reads through (format_decoder.h).
#include <cerrno>

#include "audio/format_decoder.h"
#include "port/file_names.h"

namespace tessora {

// Presents part of a file as if it were a whole one, with pos counted from the start of that part.
// open fixes begin and end, read and seek keep pos between 0 and size(), and the destructor closes
// the file.
FileView::~FileView() {
    if (file != nullptr) std::fclose(file);
}

bool FileView::open(const std::string& path, std::uint64_t offset, std::uint64_t length) {
    file = platform::open_file(path, "rb");  // a UTF-8 name, on Windows too
    if (file == nullptr) return false;
    const std::int64_t file_size = platform::file_length(file);
    // An offset at or past the end fails, which includes any empty file; the handle then stays
    // open until the destructor closes it.
    if (file_size < 0 || offset >= static_cast<std::uint64_t>(file_size)) return false;
    const std::uint64_t available = static_cast<std::uint64_t>(file_size) - offset;
    begin = offset;
    // In a 1000-byte file, offset 200 and length 900 give the window 200 to 1000.
    end = offset + ((length == 0 || length > available) ? available : length);
    pos = 0;
    return true;
}

std::size_t FileView::read(void* into, std::size_t bytes) {
    // Cancelling returns 0 bytes, the same count as at the end of the window.
    if (cancelled != nullptr && cancelled()) return 0;
    const std::uint64_t left = size() - pos;
    const auto want = static_cast<std::size_t>(bytes < left ? bytes : left);
    if (want == 0) return 0;
    if (!platform::seek_file(file, begin + pos)) {
        errno = EIO;
        return 0;
    }
    const std::size_t got = std::fread(into, 1, want, file);
    pos += got;
    if (got < want && std::ferror(file)) errno = EIO;
    return got;
}

bool FileView::seek(std::int64_t offset, int whence) {
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<std::int64_t>(pos);
    } else if (whence == SEEK_END) {
        base = static_cast<std::int64_t>(size());
    } else if (whence != SEEK_SET) {
        return false;
    }
    const std::int64_t target = base + offset;
    // The end itself is allowed; a read there returns 0.
    if (target < 0 || target > static_cast<std::int64_t>(size())) return false;
    pos = static_cast<std::uint64_t>(target);
    return true;
}

}  // namespace tessora
