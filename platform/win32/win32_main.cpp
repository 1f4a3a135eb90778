// Entry point of the intro on Windows: reads the command line, finds the music, wires the Win32 and
// DirectDraw platform, the audio library and the run together.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "driver/command_line.h"
#include "driver/intro.h"
#include "driver/launcher.h"
#include "driver/music_search.h"
#include "driver/program_start.h"
#include "port/executable_path.h"
#include "port/file_names.h"
#include "port/interrupt_flag.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_program_identity.h"
#include "platform/win32/win32_window_system.h"

namespace {

// A window program has no console of its own: when started from a terminal with its output not
// redirected, write --help, --version and usage errors to that terminal.
void reach_parent_console() {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    const bool has_out = out != nullptr && out != INVALID_HANDLE_VALUE;
    const bool has_err = err != nullptr && err != INVALID_HANDLE_VALUE;
    if ((has_out && has_err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!has_out) std::freopen("CONOUT$", "w", stdout);
    if (!has_err) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace tessora;
    reach_parent_console();
    // The arguments in UTF-8 from the wide command line: the ANSI one cannot spell most names.
    const CommandLine command_line =
        parse_command_line(platform::program_arguments(__argc, __argv));
    if (const int answered = answer_without_running(command_line, stdout, stderr); answered >= 0)
        return answered;
    // The working directory, then beside the program (a shortcut may start it elsewhere), then
    // the data directory, as tessora-render looks.
    const IntroStart start = start_of_run(
        command_line, music_places(platform::executable_directory()), platform::is_regular_file);

    // A console's Ctrl-C or Ctrl-Break ends the run as Esc does (exit 130).
    install_interrupt_handler();

    // The run's buffers and objects live for the whole process, zero at start.
    static IntroRun state{};

    // The name and icon of the launcher and the display's window, as on Linux.
    platform::set_win32_program_identity("tessora", kIconGroupId);
    platform::Win32WindowSystem windows;
    platform::install_window_system(&windows);
    // The launcher is the system's dialog, from the executable's own resources
    // (resources/launcher.rc).
    platform::Win32Desktop desktop(windows);
    const auto audio = make_audio_library();

    const IntroServices services{desktop, *audio, stderr};
    const std::int32_t exit_code = run_intro(services, state, start);

    platform::install_window_system(nullptr);
    return exit_code;
}
