// Entry point of the intro: reads the command line, finds the music, wires the SDL2 platform, the audio library and the run together.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "driver/command_line.h"
#include "driver/font_text_painter.h"
#include "driver/intro.h"
#include "driver/music_search.h"
#include "driver/program_resources.h"
#include "platform/executable_path.h"
#include "platform/sdl_desktop.h"
#include "platform/sdl_window_system.h"

#ifndef TESSORA_DATA_DIR
#define TESSORA_DATA_DIR "/usr/local/share/tessora"
#endif

int main(int argc, char** argv) {
    using namespace tessora;
    const CommandLine command_line = parse_command_line(argc, argv);
    switch (command_line.action) {
        case CommandLine::Action::help:
        case CommandLine::Action::version:
            std::fputs(command_line.text.c_str(), stdout);
            return 0;
        case CommandLine::Action::usage_error:
            std::fputs(command_line.text.c_str(), stderr);
            return kExitUsageError;
        case CommandLine::Action::run:
            break;
    }
    IntroStart start = command_line.start;
    if (!command_line.music.empty()) {
        start.music = command_line.music;
    } else {
        const MusicSearch found =
            find_music(kMusicFileName, {"", platform::executable_directory(), TESSORA_DATA_DIR},
                       [](const std::string& path) {
                           std::error_code error;
                           return std::filesystem::is_regular_file(path, error);
                       });
        start.music = found.path;
        start.music_searched = found.searched;
    }

    // The run's buffers and objects live for the whole process, zero at start.
    static IntroState state{};

    platform::set_sdl_process_hints();
    platform::SdlOptions sdl_options;
    sdl_options.program_name = "tessora";
    sdl_options.icon = program_icon();
    platform::SdlWindowSystem windows(sdl_options);
    platform::install_window_system(&windows);
    // The launcher's caption is drawn with the intro's own font, prepared by the run before the launcher.
    FontTextPainter painter(state.font, state.buffers.font_strip);
    platform::SdlDesktop desktop(windows, &find_program_resource, painter);
    const auto audio = make_audio_library();

    const IntroServices services{desktop, *audio, stderr};
    const std::int32_t exit_code = run_intro(services, state, start);

    platform::install_window_system(nullptr);
    return exit_code;
}
