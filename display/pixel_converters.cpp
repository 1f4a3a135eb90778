// Row converters from the 32-bit frame to 32, 24, 16 (5-6-5) and 15 (5-5-5) bit surfaces, and their
// selection.
#include "display/pixel_converters.h"

#include <cstring>

namespace tessora {

namespace {

// Stores a 16-bit word low byte first, whatever the machine's byte order.
inline void store_word(std::uint8_t* out, std::uint32_t word) {
    // Two byte stores also let `out` sit at an odd address, and each cast keeps only the low 8
    // bits.
    out[0] = static_cast<std::uint8_t>(word);
    out[1] = static_cast<std::uint8_t>(word >> 8);
}

}  // namespace

void convert_32(void* destination, const std::uint32_t* source, std::int32_t count) {
    auto* out = static_cast<unsigned char*>(destination);
    const auto* in = reinterpret_cast<const unsigned char*>(source);
    std::int32_t left = count;
    // Eight pixels (32 bytes) per step: four 64-bit loads, then four 64-bit stores.
    for (; left >= 8; left -= 8, in += 32, out += 32) {
        // memcpy, not a pointer cast, because a surface row may have any alignment. Bytes keep
        // their memory order, with no swapping.
        std::uint64_t a, b, c, d;
        std::memcpy(&a, in, 8);
        std::memcpy(&b, in + 8, 8);
        std::memcpy(&c, in + 16, 8);
        std::memcpy(&d, in + 24, 8);
        std::memcpy(out, &a, 8);
        std::memcpy(out + 8, &b, 8);
        std::memcpy(out + 16, &c, 8);
        std::memcpy(out + 24, &d, 8);
    }
    // The tail is 0 to 7 pixels: a count of 13 takes one step of 8, then copies 5 * 4 = 20 bytes
    // here.
    if (left > 0) std::memcpy(out, in, static_cast<std::size_t>(left) * 4);
}

void convert_24(void* destination, const std::uint32_t* source, std::int32_t count) {
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::int32_t i = 0; i < count; ++i, out += 3) {
        const std::uint32_t v = source[i];
        // Byte stores end exactly at the last pixel; a 4-byte store would run one byte past it.
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v >> 16);
    }
}

void convert_565(void* destination, const std::uint32_t* source, std::int32_t count) {
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::int32_t i = 0; i < count; ++i, out += 2) {
        const std::uint32_t v = source[i];
        // Each shift brings a channel's top bits under its mask. The fields never overlap, so
        // adding equals OR: 0x00FF8040 gives 0xF800 + 0x0400 + 0x0008 = 0xFC08.
        store_word(out, ((v >> 8) & 0xF800u) + ((v >> 5) & 0x07E0u) + ((v >> 3) & 0x001Fu));
    }
}

void convert_555(void* destination, const std::uint32_t* source, std::int32_t count) {
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::int32_t i = 0; i < count; ++i, out += 2) {
        const std::uint32_t v = source[i];
        // Green keeps five bits here, so red and green shift one further than in 5-6-5: 0x00FF8040
        // gives 0x7C00 + 0x0200 + 0x0008 = 0x7E08.
        store_word(out, ((v >> 9) & 0x7C00u) + ((v >> 6) & 0x03E0u) + ((v >> 3) & 0x001Fu));
    }
}

RowConverter select_converter(std::uint32_t bit_count, std::uint32_t, std::uint32_t,
                              std::uint32_t) {
    switch (bit_count) {
        case 32:
            return &convert_32;
        case 24:
            return &convert_24;
        case 16:
            return &convert_565;
        case 15:
            return &convert_555;
        default:
            // choose_converter turns null into false, which makes vostik_open return 0 or leaves a
            // windowed remake due for the next frame.
            return nullptr;
    }
}

}  // namespace tessora
