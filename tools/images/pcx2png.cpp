// tessora-pcx2png: decodes an embedded image (or a PCX file) with decode_pcx and writes it as PNG,
// so that a person can look at what the program carries. A developer tool, not part of the intro.
//
// Usage: tessora-pcx2png picture OUT.png [--scale N]
//        tessora-pcx2png font-strip OUT.png [--scale N]
//        tessora-pcx2png FILE.pcx WIDTH HEIGHT OUT.png [--scale N]
// Values are written as grey levels (the palette is a grey ramp); --scale N (1..16) enlarges each
// pixel to N x N. Exit code 0 on success, 1 on I/O failure, 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/embedded_images.h"
#include "assets/pcx.h"
#include "assets/stream.h"
#include "assets/png_writer.h"

namespace {

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s picture|font-strip OUT.png [--scale N]\n"
                 "       %s FILE.pcx WIDTH HEIGHT OUT.png [--scale N]\n",
                 program, program);
    return 2;
}

bool parse_int(const char* text, std::int32_t low, std::int32_t high, std::int32_t* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = static_cast<std::int32_t>(parsed);
    return true;
}

bool read_file(const char* path, std::vector<std::uint8_t>* bytes) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return false;
    }
    std::uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    const bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args(argv + 1, argv + argc);
    std::int32_t scale = 1;
    if (args.size() >= 2 && std::strcmp(args[args.size() - 2], "--scale") == 0) {
        if (!parse_int(args.back(), 1, 16, &scale)) {
            return usage(argv[0]);
        }
        args.resize(args.size() - 2);
    }

    std::vector<std::uint8_t> file;
    const std::uint8_t* bytes = nullptr;
    std::int32_t length = 0, width = 0, height = 0;
    const char* out_path = nullptr;
    if (args.size() == 2 && std::strcmp(args[0], "picture") == 0) {
        bytes = tessora::embedded_picture;
        length = tessora::kEmbeddedPictureSize;
        width = tessora::kFrameWidth;
        height = tessora::kFrameHeight;
        out_path = args[1];
    } else if (args.size() == 2 && std::strcmp(args[0], "font-strip") == 0) {
        bytes = tessora::embedded_font_strip;
        length = tessora::kEmbeddedFontStripSize;
        width = tessora::kStripWidth;
        height = tessora::kStripHeight;
        out_path = args[1];
    } else if (args.size() == 4) {
        if (!parse_int(args[1], 1, 16384, &width) || !parse_int(args[2], 1, 16384, &height)) {
            return usage(argv[0]);
        }
        if (!read_file(args[0], &file) || file.empty() || file.size() > 0x7FFFFFFFu) {
            std::fprintf(stderr, "cannot read %s\n", args[0]);
            return 1;
        }
        bytes = file.data();
        length = static_cast<std::int32_t>(file.size());
        out_path = args[3];
    } else {
        return usage(argv[0]);
    }

    std::unique_ptr<tessora::Stream> stream(tessora::open_memory_stream(bytes, length));
    if (!stream) {
        std::fprintf(stderr, "cannot open a stream over the image\n");
        return 1;
    }
    // Values the data does not reach (a short file) stay 0.
    std::vector<std::uint32_t> values(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    tessora::decode_pcx(stream.get(), width, height, values.data());

    const std::int32_t out_width = width * scale, out_height = height * scale;
    std::vector<std::uint8_t> grey(static_cast<size_t>(out_width) *
                                   static_cast<size_t>(out_height));
    for (std::int32_t y = 0; y < out_height; ++y) {
        for (std::int32_t x = 0; x < out_width; ++x) {
            grey[static_cast<size_t>(y) * static_cast<size_t>(out_width) + static_cast<size_t>(x)] =
                static_cast<std::uint8_t>(
                    values[static_cast<size_t>(y / scale) * static_cast<size_t>(width) +
                           static_cast<size_t>(x / scale)]);
        }
    }
    if (!tessora::write_png(out_path, grey.data(), out_width, out_height,
                            tessora::PngFormat::grey)) {
        std::fprintf(stderr, "cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}
