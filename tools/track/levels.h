// Peak levels of a stereo signal: the sample peak and the true peak between samples; used by the
// generator and its check.
//
// The true peak is read from the signal upsampled four times with a windowed-sinc interpolator
// (64 taps per phase, Hann-windowed), as a sound device's reconstruction would swing between
// the samples; it is never below the sample peak.
#pragma once

#include <cstdint>
#include <vector>

namespace tessora::track {

inline constexpr double kCeilingDbfs = -1.0;  // the highest level the decoded track may reach

struct Levels {
    double sample_peak = 0.0;  // largest |sample|, full scale 1.0
    double true_peak = 0.0;    // largest |value| of the 4x upsampled signal, >= sample_peak
};

// Levels of `frames` interleaved stereo frames.
Levels measure_levels(const std::vector<float>& stereo);

// A linear level in dB relative to full scale (-inf for 0).
double to_dbfs(double level);

}  // namespace tessora::track
