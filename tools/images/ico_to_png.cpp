// Build-time tool: turns the program icon (resources/tessora.ico) into a PNG for the desktop's icon
// theme and raw RGBA pixels for the windows. Used by driver/CMakeLists.txt; not part of the
// program. Usage: tessora_ico_to_png <icon.ico> <out.png> <out.rgba>
//
// Reads the first image of the icon file: a device-independent bitmap of 1, 4 or 8 bits per pixel
// with its palette, or 24 or 32 bits, followed by the 1-bit transparency mask (set bits are
// transparent; a 32-bit image's own alpha wins). Limitations, on purpose: no PNG-compressed icon
// images, no bit fields, only the first image of the file. The RGBA file is width x height x 4
// bytes, rows top to bottom.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/png_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t u16(const Bytes& b, std::size_t at) {
    return at + 2 <= b.size() ? b[at] | (b[at + 1] << 8) : 0;
}
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return at + 4 <= b.size() ? u16(b, at) | (u16(b, at + 2) << 16) : 0;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "ico_to_png: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon.ico> <out.png> <out.rgba>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 22 || u16(file, 0) != 0 || u16(file, 2) != 1 || u16(file, 4) == 0)
        return fail(std::string(argv[1]) + " is not an icon file");
    const std::size_t dib = u32(file, 6 + 12);  // the first entry's image offset
    const std::uint32_t header = u32(file, dib);
    const auto width = static_cast<std::int32_t>(u32(file, dib + 4));
    const auto height = static_cast<std::int32_t>(u32(file, dib + 8)) / 2;  // image + mask
    const std::uint32_t bits = u16(file, dib + 14);
    const std::uint32_t compression = u32(file, dib + 16);
    std::uint32_t colours = u32(file, dib + 32);
    if (header < 40 || width <= 0 || width > 256 || height <= 0 || height > 256 ||
        compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return fail("unsupported icon image (only uncompressed 1, 4, 8, 24 or 32 bits)");
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    const std::size_t palette = dib + header;
    const std::size_t pixels = palette + (bits <= 8 ? 4 * std::size_t{colours} : 0);
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t row_bytes = ((std::size_t{bits} * w + 31) / 32) * 4;
    const std::size_t mask = pixels + row_bytes * h;
    const std::size_t mask_row = ((w + 31) / 32) * 4;
    if (mask + mask_row * h > file.size()) return fail("the icon image is cut short");

    Bytes rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::int32_t y = 0; y < height; ++y) {
        const auto stored = static_cast<std::size_t>(height - 1 - y);  // rows are bottom-up
        const std::size_t row = pixels + row_bytes * stored;
        const std::size_t mrow = mask + mask_row * stored;
        for (std::int32_t x = 0; x < width; ++x) {
            const auto column = static_cast<std::size_t>(x);
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * w + column) * 4];
            std::uint32_t b = 0, g = 0, r = 0, a = 255;
            if (bits <= 8) {
                const std::size_t bit = std::size_t{bits} * column;
                const std::uint32_t index =
                    (file[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= colours) return fail("a pixel names a colour the palette lacks");
                b = file[palette + 4 * index];
                g = file[palette + 4 * index + 1];
                r = file[palette + 4 * index + 2];
            } else {
                const std::size_t at = row + std::size_t{bits / 8} * column;
                b = file[at];
                g = file[at + 1];
                r = file[at + 2];
                if (bits == 32) a = file[at + 3];
            }
            const bool transparent = (file[mrow + column / 8] >> (7 - column % 8)) & 1;
            if (transparent && bits != 32) a = 0;
            out[0] = static_cast<std::uint8_t>(r);
            out[1] = static_cast<std::uint8_t>(g);
            out[2] = static_cast<std::uint8_t>(b);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    if (!tessora::write_png(argv[2], rgba.data(), width, height, tessora::PngFormat::rgba))
        return fail(std::string("cannot write ") + argv[2]);
    std::ofstream raw(argv[3], std::ios::binary | std::ios::trunc);
    raw.write(reinterpret_cast<const char*>(rgba.data()),
              static_cast<std::streamsize>(rgba.size()));
    if (!raw) return fail(std::string("cannot write ") + argv[3]);
    return 0;
}
