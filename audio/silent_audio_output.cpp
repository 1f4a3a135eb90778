// Output without a device: clocked pulls on a timer thread.
#include "audio/silent_audio_output.h"

#include <algorithm>

namespace tessora {

// Stands in for a device by pulling audio on a thread and discarding it, with the position derived
// from a steady clock. The thread started here sleeps until resume() sets running_; then run()
// keeps the source rendered kLeadFrames past the clock, tick by tick. pause() folds the elapsed
// time into heard_before_, and close() joins the thread for good, since resume() does nothing once
// closing_ is set.
SilentAudioOutput::SilentAudioOutput(int rate, AudioSource& source)
    : rate_(rate > 0 ? rate : 1), source_(source), buffer_(2 * kLeadFrames, 0.0f) {
    thread_ = std::thread([this] { run(); });
}

SilentAudioOutput::~SilentAudioOutput() {
    close();
}

std::int64_t SilentAudioOutput::heard_locked(Clock::time_point now) const {
    if (!running_) return heard_before_;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - resumed_at_).count();
    // Elapsed time becomes frames: 5 ms at 48000 Hz adds 5000000 * 48000 / 1000000000 = 240.
    return heard_before_ + ns * rate_ / 1000000000;
}

void SilentAudioOutput::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ || closing_) return;
    running_ = true;
    resumed_at_ = Clock::now();
    wake_.notify_all();
}

void SilentAudioOutput::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    // Must come before running_ is cleared: after that heard_locked() returns the old
    // heard_before_, and the time since resume() would be lost.
    heard_before_ = heard_locked(Clock::now());
    running_ = false;
}

void SilentAudioOutput::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) heard_before_ = heard_locked(Clock::now());
        running_ = false;
        closing_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

std::int64_t SilentAudioOutput::queued_frames() const {
    std::int64_t heard;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        heard = heard_locked(Clock::now());
    }
    return std::max<std::int64_t>(0, rendered_ - heard);
}

void SilentAudioOutput::run() {
    std::int64_t pulled = 0;  // frames this thread has pulled
    std::unique_lock<std::mutex> lock(mutex_);
    while (!closing_) {
        if (!running_) {
            wake_.wait(lock, [this] { return running_ || closing_; });
            continue;
        }
        // Keep kLeadFrames rendered ahead of the clock, a chunk at a time.
        const std::int64_t target = heard_locked(Clock::now()) + kLeadFrames;
        // SoundSystem::fetch_data() holds its own mutex while queued_frames() takes this one, and
        // render() takes them the other way round; rendering with this lock held could deadlock.
        lock.unlock();
        while (pulled < target) {
            const int chunk =
                static_cast<int>(std::min<std::int64_t>(target - pulled, kLeadFrames));
            source_.render(buffer_.data(), chunk);  // the sound goes nowhere
            pulled += chunk;
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(kTickMs),
                       [this] { return closing_ || !running_; });
    }
}

}  // namespace tessora
