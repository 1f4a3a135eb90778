// The default output choice on Windows: waveOut devices, else the silent output.
#include "audio/silent_audio_output.h"
#include "audio/sound_system.h"
#include "audio/waveout_audio_output.h"

#include <cstdio>
#include <string>

namespace tessora {

std::unique_ptr<AudioOutput> default_output_opener(int device, int rate, AudioSource& source) {
    if (device == kSilentDevice) return std::make_unique<SilentAudioOutput>(rate, source);
    if (device != kDefaultDevice && device != -1 && device < 2) return nullptr;
    const int index = device >= 2 ? device - 2 : -1;  // -1: the wave mapper
    std::string error;
    if (auto wave = WaveOutAudioOutput::open(index, rate, source, &error)) return wave;
    std::fprintf(stderr, "tessora: no sound output (%s); the music plays silently\n",
                 error.c_str());
    return std::make_unique<SilentAudioOutput>(rate, source);
}

}  // namespace tessora
