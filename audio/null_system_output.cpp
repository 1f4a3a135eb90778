// open_system_output for a build with no sound device backend: every device fails to open, so the
// sound system plays by its silent clocked output.
#include "audio/system_output.h"

namespace tessora {

std::unique_ptr<AudioOutput> open_system_output(int, int, AudioSource&, std::string* error) {
    if (error != nullptr) *error = "this build has no sound device backend";
    return nullptr;
}

}  // namespace tessora
