// Minimal PNG writer (grey or RGB, 8 bits) for tools; see png_writer.h for its limits.
#include "tools/images/png_writer.h"

#include <array>
#include <cstdio>
#include <vector>

#include "tools/images/replace_file.h"

#ifdef TESSORA_PNG_ZLIB
#include <zlib.h>
#endif

namespace tessora {
namespace {

using Bytes = std::vector<uint8_t>;

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32_of(const uint8_t* data, size_t length, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc = crc_table()[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

void put_u32(Bytes& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void put_chunk(Bytes& out, const char type[4], const Bytes& body) {
    put_u32(out, static_cast<uint32_t>(body.size()));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put_u32(out, crc32_of(out.data() + type_at, body.size() + 4));
}

// zlib stream of stored (uncompressed) deflate blocks, with the Adler-32 trailer.
Bytes zlib_stored(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    size_t offset = 0;
    do {
        const size_t block = raw.size() - offset < 65535 ? raw.size() - offset : 65535;
        const bool last = offset + block == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<uint8_t>(block));
        out.push_back(static_cast<uint8_t>(block >> 8));
        out.push_back(static_cast<uint8_t>(~block));
        out.push_back(static_cast<uint8_t>(~block >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                   raw.begin() + static_cast<std::ptrdiff_t>(offset + block));
        offset += block;
    } while (offset < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    put_u32(out, (b << 16) | a);
    return out;
}

Bytes zlib_stream(const Bytes& raw) {
#ifdef TESSORA_PNG_ZLIB
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(length);
    if (compress2(out.data(), &length, raw.data(), static_cast<uLong>(raw.size()), 9) == Z_OK) {
        out.resize(length);
        return out;
    }
#endif
    return zlib_stored(raw);
}

}  // namespace

bool write_png(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
               PngFormat format) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    const size_t channels = format == PngFormat::rgb ? 3 : 1;
    const size_t row_bytes = static_cast<size_t>(width) * channels;
    if (row_bytes + 1 > (size_t{1} << 31) / static_cast<size_t>(height)) {
        return false;  // beyond what one IDAT chunk can carry
    }

    Bytes raw;
    raw.reserve((row_bytes + 1) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        const uint8_t* row = pixels + static_cast<size_t>(y) * row_bytes;
        raw.insert(raw.end(), row, row + row_bytes);
    }

    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header, static_cast<uint32_t>(height));
    header.push_back(8);                                 // bit depth
    header.push_back(format == PngFormat::rgb ? 2 : 0);  // colour type: truecolour or grey
    header.push_back(0);                                 // compression: deflate
    header.push_back(0);                                 // filter method
    header.push_back(0);                                 // no interlace
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", zlib_stream(raw));
    put_chunk(file, "IEND", Bytes{});

    const std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || !replace_file(temporary.c_str(), path.c_str())) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tessora
