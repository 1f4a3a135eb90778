// Integrated loudness of a stereo signal in LUFS (ITU-R BS.1770: K-weighting, 400 ms blocks, two
// gates); used by the track's check.
//
// Each channel passes through the K-weighting: a high shelf of about +4 dB above 1.5 kHz (the
// head's effect) and a second-order high-pass near 38 Hz. The two filters are designed for the
// signal's own rate from their analogue corners, so at 48 kHz they give the coefficients the
// standard tabulates. Blocks of 400 ms start every 100 ms; a block's loudness is -0.691 + 10 log10
// of the sum of its channels' mean squares (left and right weigh 1). Blocks under -70 LUFS are
// dropped, then blocks more than 10 LU under the loudness of those left; the integrated loudness is
// that of the blocks that remain. A full-scale 1 kHz sine in one channel reads about -3.01 LUFS.
//
// Limitations, on purpose: two channels only (no surround weights); a signal shorter than one
// block, or one wholly under the absolute gate, has no loudness (-inf).
#pragma once

#include <vector>

namespace tessora::track {

// The K-weighting's two sections for `rate` Hz, each {b0, b1, b2, a1, a2} (a0 = 1).
struct KWeighting {
    double shelf[5];
    double high_pass[5];
};
KWeighting k_weighting(int rate);

// Integrated loudness, LUFS, of interleaved stereo `stereo` (full scale 1.0) at `rate` Hz.
double integrated_loudness(const std::vector<float>& stereo, int rate);

}  // namespace tessora::track
