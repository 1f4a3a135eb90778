// The default output choice where SDL2 plays the sound (Linux and other desktops): SDL's devices, else the silent output.
#include "audio/sdl_audio_output.h"
#include "audio/silent_audio_output.h"
#include "audio/sound_system.h"

#include <cstdio>
#include <string>

namespace tessora {

std::unique_ptr<AudioOutput> default_output_opener(int device, int rate, AudioSource& source) {
    if (device == kSilentDevice) return std::make_unique<SilentAudioOutput>(rate, source);
    if (device != kDefaultDevice && device != -1 && device < 2) return nullptr;
    const int index = device >= 2 ? device - 2 : -1;
    std::string error;
    if (auto sdl = SdlAudioOutput::open(index, rate, source, &error)) return sdl;
    std::fprintf(stderr, "tessora: no sound output (%s); the music plays silently\n",
                 error.c_str());
    return std::make_unique<SilentAudioOutput>(rate, source);
}

}  // namespace tessora
