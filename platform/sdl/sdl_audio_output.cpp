// Output through an SDL2 audio device.
#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>

namespace tessora {
namespace {

// ALSA's own error reporter, which writes to standard error (the signature of
// snd_lib_error_handler_t; the arguments are ignored).
void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, SDL's ALSA driver makes ALSA print some eight lines of its own errors
// before the open fails; the program says it once, in its own words (sound_system.cpp). SDL loads
// the library by name at run time, so it is loaded here first, its reporter silenced, and kept
// loaded for SDL to find. Nothing happens where ALSA is not installed.
void quiet_alsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) return false;
        using Reporter = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetReporter = int (*)(Reporter);
        auto set = reinterpret_cast<SetReporter>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set != nullptr) set(&say_nothing);
        return true;
    }();
    (void)done;
}

std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(int index, int rate, AudioSource& source,
                                                     std::string* error) {
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(rate, source));
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error != nullptr) *error = SDL_GetError();
        return nullptr;
    }
    out->subsystem_ = true;
    std::string name;  // copied: SDL's string lives only until the list changes
    if (index >= 0) {
        const char* listed =
            index < SDL_GetNumAudioDevices(0) ? SDL_GetAudioDeviceName(index, 0) : nullptr;
        if (listed == nullptr) {
            if (error != nullptr) *error = "no output device with that number";
            return nullptr;
        }
        name = listed;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    out->device_ = SDL_OpenAudioDevice(index >= 0 ? name.c_str() : nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) {
        if (error != nullptr) *error = SDL_GetError();
        return nullptr;  // the destructor gives the subsystem reference back
    }
    out->rate_ = have.freq;  // SDL converts to the hardware, so this is the rate asked for
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    close();
}

void SdlAudioOutput::callback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    out->source_.render(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioOutput::resume() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::pause() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlAudioOutput::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for the audio thread to finish
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudioOutput::on_rendered(int frames) {
    stamp_ns_ = now_ns();
    stamp_frames_ = frames;
}

std::int64_t SdlAudioOutput::queued_frames() const {
    const std::int64_t frames = stamp_frames_;
    if (frames == 0) return 0;
    const std::int64_t drained = (now_ns() - stamp_ns_) * rate_ / 1000000000;
    return std::clamp<std::int64_t>(frames - drained, 0, frames);
}

}  // namespace tessora
