// The system's sound device, as the sound system's default opener reaches it; one file per
// platform (platform/sdl/sdl_system_output.cpp, platform/win32/win32_system_output.cpp).
// Called by default_output_opener (audio/sound_system.cpp) on the main thread when the program
// starts its output; the caller owns the returned output.
#pragma once

#include <memory>
#include <string>

#include "port/audio_output.h"

namespace tessora {

// Opens the system's default sound device (index -1) or its index-th listed device, playing
// `source` at `rate` Hz. Returns null and says why in *error when there is no such device or it
// cannot be opened; the caller then plays silently.
std::unique_ptr<AudioOutput> open_system_output(int index, int rate, AudioSource& source,
                                                std::string* error);

}  // namespace tessora
