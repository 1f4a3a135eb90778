// Ring of the most recent mono samples a stream produced, indexed by absolute frame number; used by
// MusicStream.
#pragma once

#include <cstdint>
#include <vector>

namespace tessora {

class MonoHistory {
  public:
    // capacity: frames kept, rounded up to a power of two. Allocates here only.
    explicit MonoHistory(int capacity);

    // Appends the mid signal (L + R) / 2 of `frames` interleaved stereo frames.
    void push_stereo(const float* stereo, int frames);
    // Appends `frames` zero samples.
    void push_silence(int frames);

    // Frames pushed so far (the absolute index of the next frame).
    std::int64_t produced() const { return produced_; }
    int capacity() const { return static_cast<int>(ring_.size()); }

    // Writes the `count` samples with absolute indices end - count .. end - 1 into out; any index
    // below 0, at or past produced(), or already overwritten reads as 0.
    void copy_window(std::int64_t end, float* out, int count) const;

  private:
    std::vector<float> ring_;  // capacity samples, sample i at ring_[i & mask_]
    std::int64_t mask_;        // capacity - 1
    std::int64_t produced_ = 0;
};

}  // namespace tessora
