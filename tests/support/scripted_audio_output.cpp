// Output device for tests: on-demand pulls.
#include "tests/support/scripted_audio_output.h"

namespace tessora {

void ScriptedAudioOutput::pull(int frames) {
    if (!running_ || frames <= 0) return;
    last_.assign(2 * static_cast<std::size_t>(frames), 0.0f);
    source_.render(last_.data(), frames);
}

}  // namespace tessora
