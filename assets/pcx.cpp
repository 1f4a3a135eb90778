// decode_pcx: expands the embedded run-length PCX images into 32-bit values at start-up.
#include "assets/pcx.h"

namespace tessora {
namespace {

constexpr std::int32_t kHeaderBytes = 128;
// bytes 0xC0..0xFF are runs; the low six bits are the count
constexpr std::uint8_t kRunFlag = 0xC0;

template <typename Pixel>
void decode(Stream* stream, std::int32_t width, std::int32_t height, Pixel* out) {
    if (stream == nullptr) {
        return;  // outside the contract; open_memory_stream's null result must not crash a caller
    }
    stream->seek(0, 0);
    std::uint8_t header[kHeaderBytes];
    stream->read(header, 1, kHeaderBytes);

    // A product that is negative or does not fit in int32 decodes nothing.
    const std::int64_t wide_total = static_cast<std::int64_t>(width) * height;
    const std::int32_t total =
        (wide_total > 0 && wide_total <= INT32_MAX) ? static_cast<std::int32_t>(wide_total) : 0;

    std::int32_t index = 0;
    while (index < total) {
        std::uint8_t byte = 0;
        if (stream->read(&byte, 1, 1) == 0) {
            break;  // the stream ran dry: stop, leave the rest of out as it was
        }
        if (byte < kRunFlag) {
            out[index++] = static_cast<Pixel>(byte);
            continue;
        }
        std::uint8_t value = 0;
        if (stream->read(&value, 1, 1) == 0) {
            break;  // a run byte with no value behind it: nothing to store
        }
        const std::int32_t count = byte - kRunFlag;
        const std::int32_t end = (count < total - index) ? index + count : total;
        while (index < end) {
            out[index++] = static_cast<Pixel>(value);
        }
    }
    stream->close();
}

}  // namespace

void decode_pcx(Stream* stream, std::int32_t width, std::int32_t height, std::uint32_t* out) {
    decode(stream, width, height, out);
}

void decode_pcx(Stream* stream, std::int32_t width, std::int32_t height, std::int32_t* out) {
    decode(stream, width, height, out);
}

}  // namespace tessora
