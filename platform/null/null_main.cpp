// Entry point of the intro over the null port: the same steps as every port's entry point, over
// services that do nothing. With no display, keyboard or sound, a run opens nothing, says so on
// standard error, ends after its first pass (Esc reads as held down) and exits with 0.
#include <cstdio>

#include "driver/command_line.h"
#include "driver/intro.h"
#include "driver/music_search.h"
#include "driver/program_start.h"
#include "platform/null/null_desktop.h"
#include "port/executable_path.h"
#include "port/file_names.h"
#include "port/interrupt_flag.h"

int main(int argc, char** argv) {
    using namespace tessora;
    const CommandLine command_line = parse_command_line(platform::program_arguments(argc, argv));
    if (const int answered = answer_without_running(command_line, stdout, stderr); answered >= 0)
        return answered;
    const IntroStart start = start_of_run(
        command_line, music_places(platform::executable_directory()), platform::is_regular_file);
    install_interrupt_handler();

    static IntroRun state{};
    platform::NullDesktop desktop;
    const auto audio = make_audio_library();

    const IntroServices services{desktop, *audio, stderr};
    return run_intro(services, state, start);
}
