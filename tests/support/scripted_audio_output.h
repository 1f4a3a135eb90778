// Output device for tests: pulls frames only when told to and reports a queue length the test
// chooses.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "port/audio_output.h"

namespace tessora {

class ScriptedAudioOutput final : public AudioOutput {
  public:
    // rate: the rate the device claims, Hz. source: pulled by pull(); must outlive this object.
    ScriptedAudioOutput(int rate, AudioSource& source) : rate_(rate), source_(source) {}

    // Pulls `frames` frames from the source on the calling thread, as a device callback would, and
    // keeps them in last_output(). Does nothing while paused or closed (like a stopped device).
    void pull(int frames);

    // What the device will report as not yet heard.
    void set_queued(std::int64_t frames) { queued_ = frames; }

    const std::vector<float>& last_output() const { return last_; }
    std::int64_t rendered() const { return rendered_; }
    bool running() const { return running_; }

    int rate() const override { return rate_; }
    void resume() override { running_ = !closed_; }
    void pause() override { running_ = false; }
    void close() override {
        running_ = false;
        closed_ = true;
    }
    void on_rendered(int frames) override { rendered_ += frames; }
    std::int64_t queued_frames() const override { return queued_; }

  private:
    int rate_;
    AudioSource& source_;
    std::vector<float> last_;                // the last pull's frames, interleaved stereo
    std::atomic<std::int64_t> queued_{0};    // frames, as set by the test
    std::atomic<std::int64_t> rendered_{0};  // frames reported through on_rendered
    std::atomic<bool> running_{false};
    std::atomic<bool> closed_{false};
};

}  // namespace tessora
