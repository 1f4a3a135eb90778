// PNG writer over libpng's simplified interface; see png_writer.h.
#include "tools/images/png_writer.h"

#include <png.h>

#include <cstdio>
#include <limits>

#include "tools/images/replace_file.h"

namespace tessora {

// Writes the image under a temporary name beside the target and moves it over the target once it
// is complete. A failed encode therefore leaves an older file at that path as it was.
std::string png_partial_path(const std::string& path) {
    return path + ".partial";
}

bool write_png(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
               PngFormat format) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    const int channels = format == PngFormat::rgba ? 4 : format == PngFormat::rgb ? 3 : 1;
    // Widened to 64 bits before multiplying: 536870912 rgba pixels make 2147483648 bytes, one more
    // than the 32-bit stride handed to libpng can hold, so that width is refused.
    const int64_t row_bytes = int64_t{width} * channels;
    if (row_bytes > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format == PngFormat::rgba  ? PNG_FORMAT_RGBA
                   : format == PngFormat::rgb ? PNG_FORMAT_RGB
                                              : PNG_FORMAT_GRAY;

    const std::string temporary = png_partial_path(path);
    const int written = png_image_write_to_file(&image, temporary.c_str(), 0, pixels,
                                                static_cast<png_int_32>(row_bytes), nullptr);
    png_image_free(&image);
    // The move is tried only after a complete write; when either step fails the temporary file
    // goes.
    if (written == 0 || !replace_file(temporary.c_str(), path.c_str())) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tessora
