// Entry point of the intro on Windows: the Win32 port's services (the window system and DirectDraw
// device vostik runs over, the desktop whose launcher is the system's dialog, the audio library
// over waveOut) for the program.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "driver/launcher.h"
#include "driver/program_start.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_program_identity.h"
#include "platform/win32/win32_window_system.h"
#include "port/file_names.h"

namespace {

using namespace tessora;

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

class Win32Port final : public IntroPort {
  public:
    ~Win32Port() {
        if (windows_) platform::install_window_system(nullptr);
    }

    IntroServices open_services(IntroState&) override {
        // The name and icon of the launcher and the display's window, as on Linux.
        platform::set_win32_program_identity("tessora", kIconGroupId);
        windows_.emplace();
        platform::install_window_system(&*windows_);
        // The launcher is the system's dialog, from the executable's own resources
        // (resources/launcher.rc).
        desktop_.emplace(*windows_);
        audio_ = make_audio_library();
        return IntroServices{*desktop_, *audio_, stderr};
    }

  private:
    std::optional<platform::Win32WindowSystem> windows_;
    std::optional<platform::Win32Desktop> desktop_;
    std::unique_ptr<AudioLibrary> audio_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    reach_parent_console();
    Win32Port port;
    // The arguments in UTF-8 from the wide command line: the ANSI one cannot spell most names.
    return tessora::run_program(tessora::platform::program_arguments(__argc, __argv), port);
}
