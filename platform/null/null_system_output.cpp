// The null port's sound device (port/system_output.h): none; the sound system then plays
// silently.
#include "port/system_output.h"

namespace tessora {

std::unique_ptr<AudioOutput> open_system_output(int, int, AudioSource&, std::string* error) {
    if (error != nullptr) *error = "the null port has no sound device";
    return nullptr;
}

}  // namespace tessora
