// Entry point of the intro: reads the command line, finds the music, wires the SDL2 platform, the
// audio library and the run together.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "driver/command_line.h"
#include "driver/font_text_painter.h"
#include "driver/intro.h"
#include "driver/program_start.h"
#include "driver/program_resources.h"
#include "platform/executable_path.h"
#include "platform/interrupt_flag.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_video.h"

#ifndef TESSORA_DATA_DIR
#define TESSORA_DATA_DIR "/usr/local/share/tessora"
#endif
#ifndef TESSORA_DATA_FROM_BIN
#define TESSORA_DATA_FROM_BIN "../share/tessora"
#endif

namespace {

// Where tess.ogg is looked for: the working directory, beside the program, the data directory as
// reached from the program (bin/../share/tessora), and the data directory as configured.
std::vector<std::string> music_places() {
    const std::string beside = tessora::platform::executable_directory();
    std::vector<std::string> places = {"", beside};
    const auto add = [&](const std::string& place) {
        if (!place.empty() && std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    };
    if (!beside.empty())
        add((std::filesystem::path(beside) / TESSORA_DATA_FROM_BIN).lexically_normal().string());
    add(TESSORA_DATA_DIR);
    return places;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessora;
    const CommandLine command_line = parse_command_line(argc, argv);
    if (const int answered = answer_without_running(command_line, stdout, stderr); answered >= 0)
        return answered;
    const IntroStart start =
        start_of_run(command_line, music_places(), [](const std::string& path) {
            std::error_code error;
            return std::filesystem::is_regular_file(path, error);
        });

    // Ctrl-C and termination requests end the run as Esc does, restoring the display (exit 130).
    install_interrupt_handler();

    // The run's buffers and objects live for the whole process, zero at start.
    static IntroRun state{};

    platform::set_sdl_process_hints();
    platform::set_sdl_program_identity("tessora", program_icon());
    // The launcher's caption is drawn with the intro's own font, prepared by the run before the
    // launcher.
    FontTextPainter painter(state.font, state.buffers.font_strip);
    platform::SdlDesktop desktop(&find_program_resource, painter);
    const auto audio = make_audio_library();

    const IntroServices services{desktop, *audio, stderr};
    return run_intro(services, state, start);
}
