// Entry point of the intro: reads the command line, finds the music, wires the SDL2 platform, the
// audio library and the run together.
#include <cstdio>

#include "driver/command_line.h"
#include "driver/font_text_painter.h"
#include "driver/intro.h"
#include "driver/music_search.h"
#include "driver/program_start.h"
#include "driver/program_resources.h"
#include "port/executable_path.h"
#include "port/file_names.h"
#include "port/interrupt_flag.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_video.h"

int main(int argc, char** argv) {
    using namespace tessora;
    const CommandLine command_line = parse_command_line(platform::program_arguments(argc, argv));
    if (const int answered = answer_without_running(command_line, stdout, stderr); answered >= 0)
        return answered;
    const IntroStart start = start_of_run(
        command_line, music_places(platform::executable_directory()), platform::is_regular_file);

    // Ctrl-C and termination requests end the run as Esc does, restoring the display (exit 130).
    install_interrupt_handler();

    // The run's buffers and objects live for the whole process, zero at start.
    static IntroRun state{};

    platform::set_sdl_process_hints();
    platform::set_sdl_program_identity(
        "tessora", platform::IconImage{program_icon_rgba, kProgramIconSide, kProgramIconSide});
    // The launcher's caption is drawn with the intro's own font, prepared by the run before the
    // launcher.
    FontTextPainter painter(state.font, state.buffers.font_strip);
    platform::SdlDesktop desktop(&find_program_resource, painter);
    const auto audio = make_audio_library();

    const IntroServices services{desktop, *audio, stderr};
    return run_intro(services, state, start);
}
