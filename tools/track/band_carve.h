// Removes whole frequency bands from a finished mix, so that the intro's spectrum reads nothing there; used by the score.
//
// The intro's flash trigger reads two bins of a 2048-sample transform (bin 20, about 431 Hz, and
// bin 300, about 6.46 kHz), and anything the arrangement puts near them fires it. Filters inside
// the instruments are not enough: a sharp onset anywhere below 1 kHz spreads into bin 20 through
// the analysis window. Carving the band out of the finished mix with one transform of the whole
// track removes the in-band part of every onset, tail and reverb at once; what is left reaches
// the bin only through the window's far side lobes (about 1/(pi d^3) of a sound d bins away).
//
// Limitations, on purpose: the cut is a brick wall with a short raised-cosine edge, so sounds
// right at an edge ring for about 1 / taper seconds; the transform is single precision (noise in
// the band stays near -130 dBFS). Memory: about 6 floats per stereo frame while it runs.
#pragma once

#include <vector>

#include "dsp.h"

namespace tessora::track {

struct Band {
    double low_hz;   // first frequency removed completely, Hz, > 0
    double high_hz;  // last frequency removed completely, Hz, >= low_hz
};

// Removes every band from both channels of `bus` (in place). Between low_hz - taper_hz and low_hz,
// and between high_hz and high_hz + taper_hz, the gain falls smoothly from 1 to 0 (taper_hz > 0).
void carve_bands(Bus& bus, const std::vector<Band>& bands, double taper_hz);

}  // namespace tessora::track
