// Output without a device: a timer thread pulls frames at the output rate and discards them; used
// when no device opens.
//
// The position follows the steady clock while running, so the music's timing and spectrum behave
// as on a real device with a short buffer (kLeadFrames ahead of what is "heard").
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "port/audio_output.h"

namespace tessora {

class SilentAudioOutput final : public AudioOutput {
  public:
    static constexpr int kLeadFrames =
        1024;                          // frames rendered ahead of the clock, like a device buffer
    static constexpr int kTickMs = 5;  // timer period of the pulling thread

    // rate: Hz, > 0. source must outlive this object. Starts the (paused) thread.
    SilentAudioOutput(int rate, AudioSource& source);
    ~SilentAudioOutput() override;

    int rate() const override { return rate_; }
    void resume() override;
    void pause() override;
    void close() override;
    void on_rendered(int frames) override { rendered_ += frames; }
    std::int64_t queued_frames() const override;

  private:
    using Clock = std::chrono::steady_clock;
    void run();
    std::int64_t heard_locked(Clock::time_point now) const;  // frames "played" so far

    const int rate_;
    AudioSource& source_;
    std::vector<float> buffer_;              // kLeadFrames stereo frames, written by the thread
    std::atomic<std::int64_t> rendered_{0};  // frames handed over (on_rendered)

    mutable std::mutex mutex_;  // guards the clock fields and the flags below
    std::condition_variable wake_;
    bool running_ = false;           // the clock runs
    bool closing_ = false;           // the thread is to end
    Clock::time_point resumed_at_;   // when the clock last started
    std::int64_t heard_before_ = 0;  // frames heard before resumed_at_
    std::thread thread_;
};

}  // namespace tessora
