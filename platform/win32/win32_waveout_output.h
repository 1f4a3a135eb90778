// Output through a Windows waveOut device (16-bit stereo PCM, a ring of buffers fed by a thread of
// its own); opened by the Windows default device choice.
//
// The thread renders kBufferFrames frames at a time from the source, converts them to signed 16-bit
// (each sample clamped to +-1.0, times 32767, rounded to nearest, ties to even) and queues them
// with waveOutWrite, keeping kBuffers buffers queued; the device signals an event when one comes
// back. What is heard is the device's own position (waveOutGetPosition in samples), so the queue is
// the frames handed over less that position.
//
// Limitations: stereo 16-bit only; the device is opened at the asked rate (the wave mapper converts
// where the hardware differs); kBuffers x kBufferFrames frames of latency (370 ms at 44.1 kHz),
// which the spectrum allows for (it follows the device's position).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "port/audio_output.h"

namespace tessora {

class WaveOutAudioOutput final : public AudioOutput {
  public:
    static constexpr int kBufferFrames = 2048;  // frames per queued buffer (46 ms at 44.1 kHz)
    // Buffers queued at once: 370 ms at 44.1 kHz, so that the music plays on while this thread
    // waits that long for a processor (measured: 93 ms was not enough with 2 cores under a load of
    // 10).
    static constexpr int kBuffers = 8;

    // Opens a device, not yet playing. index: -1 for the wave mapper (the system's default output),
    // else a waveOut device number. Returns null and sets *error (when given) if it cannot be
    // opened.
    static std::unique_ptr<WaveOutAudioOutput> open(int index, int rate, AudioSource& source,
                                                    std::string* error);

    ~WaveOutAudioOutput() override;

    int rate() const override { return rate_; }
    void resume() override;
    void pause() override;
    void close() override;
    void on_rendered(int frames) override { rendered_ += frames; }
    std::int64_t queued_frames() const override;

    // One float sample as the device gets it.
    static std::int16_t to_pcm16(float sample);

  private:
    struct Device;  // the Win32 handles, kept out of this header

    WaveOutAudioOutput(int rate, AudioSource& source);
    void run();

    const int rate_;  // Hz
    AudioSource& source_;
    std::unique_ptr<Device> device_;
    std::vector<float> scratch_;               // kBufferFrames stereo frames, written by the thread
    std::atomic<std::int64_t> rendered_{0};    // frames handed over (on_rendered)
    mutable std::mutex position_mutex_;        // guards the two position fields
    mutable std::uint32_t last_position_ = 0;  // the device's last 32-bit sample position
    mutable std::int64_t played_ = 0;          // frames played, the position without wrap-around
    std::atomic<bool> closing_{false};
    bool started_ = false;  // the thread runs (main thread only)
    std::thread thread_;
};

}  // namespace tessora
