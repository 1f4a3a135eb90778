// PNG writer over libpng's simplified interface; see png_writer.h.
#include "assets/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "port/file_names.h"
#include "port/replace_file.h"

namespace tessora {

// Encodes pixels held in memory as a PNG and puts the finished file in place in one step.
// write_png opens the partial name, passes the handle to write_png_to for encoding, closes it and
// then moves it over the target; a failure after opening removes the partial file.
std::string png_partial_path(const std::string& path) {
    return path + ".partial";
}

bool write_png_to(std::FILE* file, const std::uint8_t* pixels, std::int32_t width,
                  std::int32_t height, PngFormat format) {
    if (file == nullptr || pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    const int channels = format == PngFormat::rgba ? 4 : format == PngFormat::rgb ? 3 : 1;
    // Computed in 64 bits because the stride is later cast to a signed 32-bit value: 600,000,000
    // RGBA pixels give 2,400,000,000 bytes, which exceeds 2,147,483,647 and is refused.
    const std::int64_t row_bytes = std::int64_t{width} * channels;
    if (row_bytes > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format == PngFormat::rgba  ? PNG_FORMAT_RGBA
                   : format == PngFormat::rgb ? PNG_FORMAT_RGB
                                              : PNG_FORMAT_GRAY;
    errno = 0;
    const int written = png_image_write_to_stdio(&image, file, 0, pixels,
                                                 static_cast<png_int_32>(row_bytes), nullptr);
    // Freeing the image may change errno, so the value left by the write is kept across it.
    const int saved = errno;
    png_image_free(&image);
    errno = saved;
    return written != 0 && std::fflush(file) == 0;
}

bool write_png(const std::string& path, const std::uint8_t* pixels, std::int32_t width,
               std::int32_t height, PngFormat format) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    // Opened here rather than by libpng, whose fopen would read a UTF-8 name in the ANSI code
    // page on Windows.
    const std::string temporary = png_partial_path(path);
    std::FILE* file = platform::open_file(temporary, "wb");
    if (file == nullptr) return false;
    bool written = write_png_to(file, pixels, width, height, format);
    // Closing can still fail, so its result counts; it runs whether or not encoding worked, and
    // before the file is renamed or removed.
    if (std::fclose(file) != 0) written = false;
    if (!written || !replace_file(temporary.c_str(), path.c_str())) {
        platform::remove_file(temporary);
        return false;
    }
    return true;
}

}  // namespace tessora
