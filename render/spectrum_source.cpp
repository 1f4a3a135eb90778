// Spectrum sources of tessora-render: silence, little-endian float32 files, the music.
#include "render/spectrum_source.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "audio/decoded_music.h"
#include "port/file_names.h"
#include "driver/frame_pass.h"

namespace tessora {

bool SilentSpectrum::fetch(std::int64_t, std::int32_t, float*, std::string&) {
    return true;
}

// Without loaded music the buffer is left untouched and the pass still succeeds, so its silence
// relies on the caller's buffer being zero already.
bool MusicSpectrum::fetch(std::int64_t, std::int32_t elapsed_ms, float* spectrum, std::string&) {
    if (music_.loaded()) {
        music_.spectrum_at(elapsed_ms, spectrum);
    }
    return true;
}

FileSpectrum::~FileSpectrum() {
    // Null after fetch has met the end and closed the file itself, so it is not closed twice.
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::unique_ptr<FileSpectrum> FileSpectrum::open(const std::string& path, std::string& error) {
    const std::filesystem::path where = platform::file_path(path);
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(where, failure);
    // A missing file may be reported through the status alone with `failure` clear; ENOENT then
    // supplies the message.
    if (failure || !std::filesystem::exists(status)) {
        error = "cannot open spectrum file '" + path +
                "': " + (failure ? failure.message() : std::string(std::strerror(ENOENT)));
        return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
        error = "spectrum file '" + path + "' is a directory";
        return nullptr;
    }
    // Only a regular file has a length to check here; for a pipe or a device, fetch finds a broken
    // last value when the stream ends.
    if (std::filesystem::is_regular_file(status)) {
        const std::uintmax_t size = std::filesystem::file_size(where, failure);
        if (!failure && size % 4 != 0) {
            error = "spectrum file '" + path + "' is " + std::to_string(size) +
                    " bytes long, not a whole number of float32 values";
            return nullptr;
        }
    }
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr) {
        error = "cannot open spectrum file '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<FileSpectrum>(new FileSpectrum(file, path));
}

bool FileSpectrum::fetch(std::int64_t, std::int32_t, float* spectrum, std::string& error) {
    unsigned char bytes[kSpectrumBins * 4];
    std::size_t got = 0;
    if (file_ != nullptr) {
        got = std::fread(bytes, 1, sizeof bytes, file_);
        // fread comes back short only at the end or on an error, so a pipe delivering small pieces
        // still fills whole blocks.
        if (got < sizeof bytes) {
            // Asked before fclose, while the stream is still valid; on this path the destructor
            // closes the file.
            if (std::ferror(file_)) {
                error = "cannot read spectrum file '" + path_ + "': " + std::strerror(errno);
                return false;
            }
            std::fclose(file_);  // the end: every later pass is silent
            file_ = nullptr;
            if (got % 4 != 0) {  // only possible for a stream whose length was not known up front
                error = "spectrum file '" + path_ + "' ends inside a float32 value";
                return false;
            }
        }
    }
    // Zero once the file is closed, which makes the whole pass silent. A last block of 4000 bytes
    // gives 1000 values, and bins 1000 to 1023 become 0.
    const std::size_t values = got / 4;
    // Every bin is written, so nothing of the previous pass remains in the buffer.
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSpectrumBins); ++i) {
        std::uint32_t word = 0;
        if (i < values) {
            const unsigned char* b = bytes + 4 * i;
            // Built byte by byte, so the result does not depend on the machine's byte order: 00 00
            // 80 3F gives 0x3F800000, which is 1.0f.
            word = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        }
        spectrum[i] = std::bit_cast<float>(word);
    }
    return true;
}

}  // namespace tessora
