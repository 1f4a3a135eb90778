// open_system_output over SDL2's audio devices (the Linux build).
#include "platform/sdl/sdl_audio_output.h"
#include "port/system_output.h"

namespace tessora {

std::unique_ptr<AudioOutput> open_system_output(int index, int rate, AudioSource& source,
                                                std::string* error) {
    return SdlAudioOutput::open(index, rate, source, error);
}

}  // namespace tessora
