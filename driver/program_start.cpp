// The intro's program over a port's services: answers that need no run, where the music is, the
// run; see program_start.h.
#include "driver/program_start.h"

#include "driver/music_search.h"
#include "port/executable_path.h"
#include "port/file_names.h"
#include "port/interrupt_flag.h"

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

int run_program(const std::vector<std::string>& arguments, IntroPort& port) {
    const CommandLine command_line = parse_command_line(arguments);
    if (const int answered = answer_without_running(command_line, stdout, stderr); answered >= 0)
        return answered;
    const IntroStart start = start_of_run(
        command_line, music_places(platform::executable_directory()), platform::is_regular_file);

    // Ctrl-C and termination requests end the run as Esc does, restoring the display (exit 130).
    install_interrupt_handler();

    // The run's buffers and objects live for the whole process, zero at start.
    static IntroState state{};
    return play_intro(port.open_services(state), state, start);
}

}  // namespace tessora
