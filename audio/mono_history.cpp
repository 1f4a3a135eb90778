// Ring of recent mono samples with zero-filled reads outside what it still holds.
#include "audio/mono_history.h"

namespace tessora {

namespace {
// Keeps the latest mono samples in a ring whose size is a power of two, so that masking an
// absolute frame number with size - 1 gives its slot. Each push advances produced_, from which
// copy_window works out which frames are still held.
int round_up_pow2(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}
}  // namespace

MonoHistory::MonoHistory(int capacity)
    : ring_(static_cast<std::size_t>(round_up_pow2(capacity)), 0.0f),
      mask_(static_cast<std::int64_t>(ring_.size()) - 1) {}

void MonoHistory::push_stereo(const float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        ring_[static_cast<std::size_t>(produced_ & mask_)] =
            0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        ++produced_;
    }
}

void MonoHistory::push_silence(int frames) {
    for (int i = 0; i < frames; ++i) {
        ring_[static_cast<std::size_t>(produced_ & mask_)] = 0.0f;
        ++produced_;
    }
}

void MonoHistory::copy_window(std::int64_t end, float* out, int count) const {
    // With 1024 slots and 3000 samples pushed this is 1976; sample 1975 shared its slot with 2999
    // and is gone.
    const std::int64_t oldest = produced_ - static_cast<std::int64_t>(ring_.size());
    std::int64_t index = end - count;
    for (int i = 0; i < count; ++i, ++index) {
        const bool held = index >= 0 && index >= oldest && index < produced_;
        out[i] = held ? ring_[static_cast<std::size_t>(index & mask_)] : 0.0f;
    }
}

}  // namespace tessora
