// The entry points' first steps: answers that need no run, and where the music is; see
// program_start.h.
#include "driver/program_start.h"

#include "driver/music_search.h"

namespace tessora {

int answer_without_running(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.action) {
        case CommandLine::Action::help:
        case CommandLine::Action::version:
            std::fputs(line.text.c_str(), out);
            return 0;
        case CommandLine::Action::usage_error:
            std::fputs(line.text.c_str(), err);
            return kExitUsageError;
        case CommandLine::Action::run:
            break;
    }
    return -1;
}

IntroStart start_of_run(const CommandLine& line, const std::vector<std::string>& places,
                        const std::function<bool(const std::string&)>& is_file) {
    IntroStart start = line.start;
    if (!line.music.empty()) {
        start.music = line.music;
        start.music_searched.clear();
        return start;
    }
    const MusicSearch found = find_music(kMusicFileName, places, is_file);
    start.music = found.path;
    start.music_searched = found.found ? "" : found.searched;
    return start;
}

}  // namespace tessora
