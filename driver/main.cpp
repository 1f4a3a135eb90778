// Entry point of the intro: wires the SDL2 platform, the audio library and the run together.
#include <cstdio>

#include "driver/font_text_painter.h"
#include "driver/intro.h"
#include "driver/program_resources.h"
#include "platform/sdl_desktop.h"
#include "platform/sdl_window_system.h"

int main() {
    using namespace tessora;
    // The run's buffers and objects live for the whole process, zero at start.
    static IntroState state{};

    platform::set_sdl_process_hints();
    platform::SdlWindowSystem windows;
    platform::install_window_system(&windows);
    // The launcher's caption is drawn with the intro's own font, prepared by the run before the launcher.
    FontTextPainter painter(state.font, state.buffers.font_strip);
    platform::SdlDesktop desktop(windows, &find_program_resource, painter);
    const auto audio = make_audio_library();

    const IntroServices services{desktop, *audio, stderr};
    const std::int32_t exit_code = run_intro(services, state);

    platform::install_window_system(nullptr);
    return exit_code;
}
