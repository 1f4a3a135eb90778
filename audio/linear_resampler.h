// Linear-interpolation rate converter from a StereoSource to a fixed output rate; used by MusicStream and DecodedMusic.
//
// Output frame j is taken at source time j * in_rate / out_rate, computed exactly in integers
// (no drift over any length), as a + f * (b - a) between the two neighbouring source frames.
// When the rates are equal it passes the source through bit for bit. Limitations, plainly:
// linear interpolation has no anti-alias filter, so a source above the output rate folds its
// content above out_rate / 2 back down, and content near the top of the band is slightly
// dulled; for music at 22.05 to 48 kHz played at 44.1 kHz this is inaudible to faint. A rate
// change in the source (a chained file) is followed from the next frame on.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/stereo_source.h"

namespace tessora {

class LinearResampler {
  public:
    // out_rate: output rate in Hz, > 0. Allocates its source buffer here, never later.
    explicit LinearResampler(int out_rate);

    // Forgets all source frames and the phase (after the source was rewound).
    void reset();

    // Writes up to `frames` interleaved stereo output frames into out, pulling from source as
    // needed. Returns the number written; fewer than `frames` only when the source has ended.
    int produce(StereoSource& source, float* out, int frames);

    bool ended() const { return ended_ && pos_ >= len_; }

  private:
    void refill(StereoSource& source);

    static constexpr int kCapacity = 4096;  // source frames held at most
    int out_rate_;                          // Hz
    int in_rate_ = 0;                       // Hz, rate of the frames in buf_; 0 before the first
    std::vector<float> buf_;                // kCapacity interleaved stereo source frames
    int len_ = 0;                           // valid frames in buf_
    int pos_ = 0;             // index in buf_ of the frame at or before the output time
    std::int64_t phase_ = 0;  // fraction past pos_, in 1/out_rate_ units: 0..out_rate_-1
    bool ended_ = false;      // the source returned 0
};

}  // namespace tessora
