// Where the programs find tess.ogg; see music_search.h.
#include "driver/music_search.h"

#include <algorithm>
#include <filesystem>

#include "base/utf8_path.h"

#ifndef TESSORA_DATA_DIR
// Builds an ordered list of directories and searches it for the music, keeping both the path to
// open and a readable list of the places for the message. A place is a plain string throughout,
// and the empty one stands for the working directory.
#define TESSORA_DATA_DIR "/usr/local/share/tessora"
#endif
#ifndef TESSORA_DATA_FROM_BIN
#define TESSORA_DATA_FROM_BIN "../share/tessora"
#endif

namespace tessora {
namespace {

std::string join(const std::string& directory, const std::string& name) {
    // With an empty directory the last line would give "/" + name, a file in the root.
    if (directory.empty()) return name;
    if (directory.back() == '/' || directory.back() == '\\') return directory + name;
    return directory + "/" + name;
}

}  // namespace

std::vector<std::string> music_places(const std::string& program_dir) {
    std::vector<std::string> places = {""};
    const auto add = [&](const std::string& place) {
        if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    };
    add(program_dir);
    if (!program_dir.empty()) {
        // Normalising folds the ".." away, since add compares places as text: with the fallback
        // value, /opt/t/bin gives /opt/t/share/tessora, which can then match the configured
        // directory.
        add(platform::utf8_name(
            (platform::file_path(program_dir) / TESSORA_DATA_FROM_BIN).lexically_normal()));
    }
    // The configured directory is a place of the system built for: a POSIX path such as
    // /usr/share/tessora is not absolute on Windows (no drive), and is left out there.
    if (std::filesystem::path(TESSORA_DATA_DIR).is_absolute()) add(TESSORA_DATA_DIR);
    return places;
}

MusicSearch find_music(const std::string& name, const std::vector<std::string>& directories,
                       const std::function<bool(const std::string&)>& is_file) {
    MusicSearch result;
    for (const std::string& directory : directories) {
        if (!result.searched.empty()) result.searched += ", ";
        result.searched += directory.empty() ? std::string("the working directory") : directory;
        const std::string path = join(directory, name);
        // After the first hit is_file is not called again, but the loop runs on, so searched also
        // lists the later places.
        if (!result.found && is_file(path)) {
            result.path = path;
            result.found = true;
        }
    }
    if (!result.found) result.path = name;
    return result;
}

std::string music_not_found(const MusicSearch& search) {
    return std::string(kMusicFileName) + " was not found (looked in " + search.searched + ")";
}

}  // namespace tessora
