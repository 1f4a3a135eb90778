// Output through an SDL2 audio device (float stereo, callback-driven); opened by the sound system's
// default device choice.
//
// SDL converts our float stereo at the requested rate to whatever the hardware takes. SDL2 does
// not tell how much the hardware holds beyond the buffer it asks us for, so the queue is taken
// as the last buffer handed over, drained at the output rate since it was handed over.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "port/audio_output.h"

namespace tessora {

class SdlAudioOutput final : public AudioOutput {
  public:
    static constexpr int kBufferFrames = 1024;  // frames per device request (23 ms at 44.1 kHz)

    // Opens a device, paused. index: -1 for the system's default output, else an index into
    // SDL's list of output devices. Returns null and sets *error (when given) if the audio
    // subsystem or the device cannot be opened, or the index is not in the list.
    static std::unique_ptr<SdlAudioOutput> open(int index, int rate, AudioSource& source,
                                                std::string* error);

    ~SdlAudioOutput() override;

    int rate() const override { return rate_; }
    void resume() override;
    void pause() override;
    void close() override;
    void on_rendered(int frames) override;
    std::int64_t queued_frames() const override;

  private:
    SdlAudioOutput(int rate, AudioSource& source) : rate_(rate), source_(source) {}
    static void callback(void* self, unsigned char* stream, int bytes);

    int rate_;  // Hz, as SDL reports it for the opened device
    AudioSource& source_;
    std::uint32_t device_ = 0;               // SDL device id, 0 when closed
    bool subsystem_ = false;                 // this object holds a reference on SDL's audio
    std::atomic<std::int64_t> stamp_ns_{0};  // steady-clock time of the last hand-over
    std::atomic<int> stamp_frames_{0};       // frames of the last hand-over
};

}  // namespace tessora
