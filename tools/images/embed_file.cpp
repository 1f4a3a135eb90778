// Build-time tool: writes a C++ source that defines one file's bytes as tessora::<symbol>[].
// Used by assets/ and driver/ CMakeLists.txt to embed the images and the dialog template; not part
// of the program.
// Usage: tessora_embed_file <input file> <output .cpp> <symbol> [<header declaring it>]
// The header (default assets/embedded_images.h) declares the array and its size constant, named
// k<Symbol>Size (embedded_picture: kEmbeddedPictureSize).
#include <cstdio>
#include <string>
#include <vector>

#include "port/replace_file.h"

namespace {

// The name of the header's size constant for `symbol`: embedded_picture -> kEmbeddedPictureSize.
std::string size_constant(const std::string& symbol) {
    std::string name = "k";
    bool upper = true;
    for (const char c : symbol) {
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return name + "Size";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <input> <output.cpp> <symbol> [<header>]\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    const std::string symbol = argv[3];
    const std::string header = argc == 5 ? argv[4] : "assets/embedded_images.h";

    std::FILE* in = std::fopen(input.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "embed_file: cannot open %s\n", input.c_str());
        return 1;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool read_failed = std::ferror(in) != 0;
    std::fclose(in);
    if (read_failed || bytes.empty()) {
        std::fprintf(stderr, "embed_file: cannot read %s (or it is empty)\n", input.c_str());
        return 1;
    }

    // Write to a temporary name and rename, so a failed run never leaves a half-written source.
    const std::string temporary = output + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "embed_file: cannot create %s\n", temporary.c_str());
        return 1;
    }
    std::fprintf(out, "// Generated at build time from %s by tessora_embed_file; do not edit.\n",
                 input.c_str());
    std::fprintf(out, "#include \"%s\"\n\nnamespace tessora {\n\n", header.c_str());
    std::fprintf(out, "const std::uint8_t %s[] = {\n", symbol.c_str());
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(out, "%u,%s", static_cast<unsigned>(bytes[i]), (i % 24 == 23) ? "\n" : "");
    }
    std::fprintf(out, "\n};\n\n");
    // The header's size constant and the file must agree; a mismatch fails the build.
    std::fprintf(
        out, "static_assert(sizeof(%s) == %s, \"%s: file size differs from its constant\");\n\n",
        symbol.c_str(), size_constant(symbol).c_str(), symbol.c_str());
    std::fprintf(out, "}  // namespace tessora\n");
    const bool write_failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || write_failed ||
        !tessora::replace_file(temporary.c_str(), output.c_str())) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "embed_file: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
