// PNG writer for 8-bit grey, RGB or RGBA images in memory, over libpng; used by the image viewer,
// the icon converter and the renderer.
//
// Writes through libpng's simplified interface (its default filtering and compression level).
// The file is written under a temporary name beside `path` and renamed over it only when
// complete, so a reader never sees half a PNG under the final name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tessora {

enum class PngFormat { grey, rgb, rgba };  // 1, 3 or 4 bytes per pixel, 8 bits each

// The temporary name write_png writes `path` under until it is complete.
std::string png_partial_path(const std::string& path);

// Writes width x height pixels from `pixels` (row-major, rows of width x bytes-per-pixel bytes with
// no padding; borrowed for the call) to the file at `path`, replacing it. Returns false when the
// arguments are unusable (null pixels, width or height <= 0, rows above 2^31 bytes) or the file
// cannot be written; a failed write leaves no file behind, not even the temporary one.
// The same into a file the caller opened and closes (a temporary file, a device, a pipe). False
// with errno as the system left it (ENOSPC on a full disk) when a write fails.
bool write_png_to(std::FILE* file, const std::uint8_t* pixels, std::int32_t width,
                  std::int32_t height, PngFormat format);

bool write_png(const std::string& path, const std::uint8_t* pixels, std::int32_t width,
               std::int32_t height, PngFormat format);

}  // namespace tessora
