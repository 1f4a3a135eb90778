// Entry point of the intro on Linux: the SDL2 port's services (the desktop, whose launcher is drawn
// with the run's own font, and the audio library over SDL's sound device) for the program.
#include <cstdio>
#include <memory>
#include <optional>

#include "driver/font_text_painter.h"
#include "driver/program_resources.h"
#include "driver/program_start.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_video.h"
#include "port/file_names.h"

namespace {

using namespace tessora;

class SdlPort final : public IntroPort {
  public:
    IntroServices open_services(IntroState& state) override {
        platform::set_sdl_process_hints();
        platform::set_sdl_program_identity(
            "tessora", platform::IconImage{program_icon_rgba, kProgramIconSide, kProgramIconSide});
        // The launcher's caption is drawn with the intro's own font, prepared by the run before
        // the launcher.
        painter_.emplace(state.font, state.buffers.font_strip);
        desktop_.emplace(&find_program_resource, *painter_);
        audio_ = make_audio_library();
        return IntroServices{*desktop_, *audio_, stderr};
    }

  private:
    std::optional<FontTextPainter> painter_;
    std::optional<platform::SdlDesktop> desktop_;
    std::unique_ptr<AudioLibrary> audio_;
};

}  // namespace

int main(int argc, char** argv) {
    SdlPort port;
    return tessora::run_program(tessora::platform::program_arguments(argc, argv), port);
}
