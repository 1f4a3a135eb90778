// A Windows test program: finds the launcher's template and the icon in tessora.exe's resources and
// compares them with the source files.
//
// Usage: resource_check.exe TESSORA_EXE LAUNCHER_DLG TESSORA_ICO
// Loads the executable as data and asks the system's resource loader for DIALOG 101 and icon group
// 102 (with the one icon it names). The template must be byte for byte launcher.dlg; the group must
// describe one 32 x 32 16-colour image whose bytes are the image in tessora.ico. Prints what it
// found; exit code 0 when everything matches, 1 otherwise, 2 when a file cannot be read.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool read_file(const char* path, std::vector<std::uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The resource's bytes, or an empty vector when there is none.
std::vector<std::uint8_t> resource(HMODULE module, int id, LPCSTR type) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (data == nullptr) return {};
    return std::vector<std::uint8_t>(data, data + SizeofResource(module, found));
}

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

bool same(const char* what, const std::vector<std::uint8_t>& got,
          const std::vector<std::uint8_t>& want) {
    if (got == want) {
        std::printf("%s: %zu bytes, identical\n", what, got.size());
        return true;
    }
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    std::printf("%s: %zu bytes against %zu, first difference at byte %zu\n", what, got.size(),
                want.size(), at);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: resource_check TESSORA_EXE LAUNCHER_DLG TESSORA_ICO\n");
        return 2;
    }
    std::vector<std::uint8_t> dialog_file;
    std::vector<std::uint8_t> icon_file;
    if (!read_file(argv[2], &dialog_file) || !read_file(argv[3], &icon_file) ||
        icon_file.size() < 22) {
        std::fprintf(stderr, "resource_check: cannot read %s or %s\n", argv[2], argv[3]);
        return 2;
    }
    HMODULE module =
        LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) {
        std::fprintf(stderr, "resource_check: cannot load %s (error %lu)\n", argv[1],
                     GetLastError());
        return 2;
    }
    bool ok = same("DIALOG 101", resource(module, 101, MAKEINTRESOURCEA(5)), dialog_file);

    // The icon file: a 6-byte header, then 16-byte entries; the one image lies at the entry's
    // offset. The group resource: the same header, then 14-byte entries whose last field is the
    // image's id.
    const std::vector<std::uint8_t> group = resource(module, 102, MAKEINTRESOURCEA(14));
    if (group.size() != 6 + 14 || le(group, 2, 2) != 1 || le(group, 4, 2) != 1) {
        std::printf("icon group 102: %zu bytes, not one icon\n", group.size());
        ok = false;
    } else {
        std::printf("icon group 102: %u x %u, %u colours, %u bytes\n", group[6], group[7], group[8],
                    le(group, 14, 4));
        ok = group[6] == 32 && group[7] == 32 && group[8] == 16 && ok;
        const std::uint32_t image_size = le(icon_file, 6 + 8, 4);
        const std::uint32_t image_offset = le(icon_file, 6 + 12, 4);
        if (image_offset + image_size > icon_file.size()) {
            std::printf("tessora.ico is cut short\n");
            return 2;
        }
        const std::vector<std::uint8_t> image(icon_file.begin() + image_offset,
                                              icon_file.begin() + image_offset + image_size);
        const int image_id = static_cast<int>(le(group, 6 + 12, 2));
        ok = same("its icon image", resource(module, image_id, MAKEINTRESOURCEA(3)), image) && ok;
    }
    FreeLibrary(module);
    return ok ? 0 : 1;
}
