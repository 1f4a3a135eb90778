// decode_pcx: expands the embedded run-length PCX images into 32-bit values at start-up.
#include "assets/pcx.h"

namespace tessora {
namespace {

constexpr int32_t header_bytes = 128;
constexpr uint8_t run_flag = 0xC0;  // bytes 0xC0..0xFF are runs; the low six bits are the count

template <typename Pixel>
void decode(Stream* stream, int32_t width, int32_t height, Pixel* out) {
    if (stream == nullptr) {
        return;  // outside the contract; open_memory_stream's null result must not crash a caller
    }
    stream->seek(0, 0);
    uint8_t header[header_bytes];
    stream->read(header, 1, header_bytes);

    // A product that is negative or does not fit in int32 decodes nothing.
    const int64_t wide_total = static_cast<int64_t>(width) * height;
    const int32_t total =
        (wide_total > 0 && wide_total <= INT32_MAX) ? static_cast<int32_t>(wide_total) : 0;

    int32_t index = 0;
    while (index < total) {
        uint8_t byte = 0;
        if (stream->read(&byte, 1, 1) == 0) {
            break;  // the stream ran dry: stop, leave the rest of out as it was
        }
        if (byte < run_flag) {
            out[index++] = static_cast<Pixel>(byte);
            continue;
        }
        uint8_t value = 0;
        if (stream->read(&value, 1, 1) == 0) {
            break;  // a run byte with no value behind it: nothing to store
        }
        const int32_t count = byte - run_flag;
        const int32_t end = (count < total - index) ? index + count : total;
        while (index < end) {
            out[index++] = static_cast<Pixel>(value);
        }
    }
    stream->close();
}

}  // namespace

void decode_pcx(Stream* stream, int32_t width, int32_t height, uint32_t* out) {
    decode(stream, width, height, out);
}

void decode_pcx(Stream* stream, int32_t width, int32_t height, int32_t* out) {
    decode(stream, width, height, out);
}

}  // namespace tessora
