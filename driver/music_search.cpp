// Where the intro finds tess.ogg; see music_search.h.
#include "driver/music_search.h"

namespace tessora {
namespace {

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/' || directory.back() == '\\') return directory + name;
    return directory + "/" + name;
}

}  // namespace

MusicSearch find_music(const std::string& name, const std::vector<std::string>& directories,
                       const std::function<bool(const std::string&)>& is_file) {
    MusicSearch result;
    for (const std::string& directory : directories) {
        if (!result.searched.empty()) result.searched += ", ";
        result.searched += directory.empty() ? std::string("the working directory") : directory;
        const std::string path = join(directory, name);
        if (result.path.empty() && is_file(path)) result.path = path;
    }
    if (result.path.empty()) result.path = name;
    return result;
}

}  // namespace tessora
