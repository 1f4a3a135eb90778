// Entry point of the intro on Windows: wires the Win32 and DirectDraw platform, the audio library and the run together.
#include <windows.h>

#include <cstdio>

#include "driver/intro.h"
#include "platform/win32_desktop.h"
#include "platform/win32_window_system.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace tessora;
    // The run's buffers and objects live for the whole process, zero at start.
    static IntroState state{};

    platform::Win32WindowSystem windows;
    platform::install_window_system(&windows);
    // The launcher is the system's dialog, from the executable's own resources (resources/launcher.rc).
    platform::Win32Desktop desktop(windows);
    const auto audio = make_audio_library();

    const IntroServices services{desktop, *audio, stderr};
    const std::int32_t exit_code = run_intro(services, state);

    platform::install_window_system(nullptr);
    return exit_code;
}
