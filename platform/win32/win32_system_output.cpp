// open_system_output on Windows: the waveOut devices (index -1: the wave mapper, the system's
// default output).
#include "port/system_output.h"
#include "platform/win32/win32_waveout_output.h"

namespace tessora {

std::unique_ptr<AudioOutput> open_system_output(int index, int rate, AudioSource& source,
                                                std::string* error) {
    return WaveOutAudioOutput::open(index, rate, source, error);
}

}  // namespace tessora
