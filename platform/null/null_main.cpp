// Entry point of the intro over the null port: the program as on every port, over services that do
// nothing. With no display, keyboard or sound, a run opens nothing, says so on standard error, ends
// after its first pass (Esc reads as held down) and exits with 0.
#include <cstdio>
#include <memory>

#include "driver/program_start.h"
#include "platform/null/null_desktop.h"
#include "port/file_names.h"

namespace {

using namespace tessora;

class NullPort final : public IntroPort {
  public:
    IntroServices open_services(IntroState&) override {
        audio_ = make_audio_library();
        return IntroServices{desktop_, *audio_, stderr};
    }

  private:
    platform::NullDesktop desktop_;
    std::unique_ptr<AudioLibrary> audio_;
};

}  // namespace

int main(int argc, char** argv) {
    NullPort port;
    return tessora::run_program(tessora::platform::program_arguments(argc, argv), port);
}
