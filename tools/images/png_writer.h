// Minimal PNG writer for 8-bit grey or RGB images in memory; used by the image viewer and the renderer.
//
// Writes one IDAT chunk, filter type 0 on every row, no interlacing, no ancillary chunks. The
// pixel data is deflated with zlib when the build found it (TESSORA_PNG_ZLIB), otherwise stored
// in uncompressed deflate blocks: always a valid PNG, only larger. Not for images above 2^31 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace tessora {

enum class PngFormat { grey, rgb };  // 1 or 3 bytes per pixel, 8 bits each

// Writes width x height pixels from `pixels` (row-major, rows of width x bytes-per-pixel bytes with
// no padding; borrowed for the call) to the file at `path`, replacing it. Returns false when the
// arguments are unusable (null pixels, width or height <= 0) or the file cannot be written; a
// failed write leaves no partial file behind.
bool write_png(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
               PngFormat format);

}  // namespace tessora
