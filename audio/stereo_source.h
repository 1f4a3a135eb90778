// Interface of a producer of stereo frames at a stated rate; VorbisDecoder implements it,
// RateConverter reads it.
#pragma once

namespace tessora {

class StereoSource {
  public:
    virtual ~StereoSource() = default;

    // Writes up to max_frames interleaved stereo frames (L R, full scale +-1.0) into out, all at
    // one sample rate, which is stored in *rate (Hz). Returns the number of frames written; 0 means
    // the source has ended (for good, until it is rewound). out belongs to the caller.
    virtual int read_stereo(float* out, int max_frames, int* rate) = 0;
};

}  // namespace tessora
