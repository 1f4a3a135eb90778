// Decoder of the embedded 8-bit run-length PCX images; called by the start-up code and the tools.
//
// The 128-byte header is read and ignored, and so is the palette: a pixel's value is its byte
// (0..255, zero-extended). The pixel data is one continuous run of width x height values with no
// line handling. Limitations, stated plainly:
//   - width and height come from the caller alone; the file's own size fields are not consulted;
//   - a stream that runs dry (read returns 0) stops the decoding; the rest of `out` is untouched;
//   - a width x height that is <= 0 or does not fit in int32 decodes nothing.
#pragma once

#include <cstdint>

#include "assets/stream.h"

namespace tessora {

// Seeks `stream` to its start, skips the header and expands the run-length data into `out`
// (row-major, row stride = width). `out` is owned by the caller and holds at least width x height
// values. The stream must not be null; it is closed exactly once before the call returns and is
// not freed.
void decode_pcx(Stream* stream, std::int32_t width, std::int32_t height, std::uint32_t* out);

// Same, for signed storage such as the font strip (values are 0..255 either way).
void decode_pcx(Stream* stream, std::int32_t width, std::int32_t height, std::int32_t* out);

}  // namespace tessora
