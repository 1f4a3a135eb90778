// Removes whole frequency bands from a finished mix, or turns them down, so that the intro's
// spectrum reads nothing there; used by the score.
//
// The intro's flash trigger reads two bins of a 2048-sample transform (bin 20, about 431 Hz, and
// bin 300, about 6.46 kHz), and anything the arrangement puts near them fires it. Filters inside
// the instruments are not enough: a sharp onset anywhere below 1 kHz spreads into bin 20 through
// the analysis window. Carving the band out of the finished mix with one transform of the whole
// track removes the in-band part of every onset, tail and reverb at once; what is left reaches
// the bin only through the window's far side lobes (about 1/(pi d^3) of a sound d bins away).
// A band with a gain above 0 is turned down instead of removed: the score's shelves beside the
// cut, and its equaliser for the lowest octave.
//
// Limitations, on purpose: the cut is a brick wall with a short raised-cosine edge, so sounds
// right at an edge ring for about 1 / taper seconds; the transform is single precision (noise in
// the band stays near -130 dBFS). Memory: about 6 floats per stereo frame while it runs.
#pragma once

#include <vector>

#include "dsp.h"

namespace tessora::track {

struct Band {
    double low_hz;      // first frequency at the band's gain, Hz, > 0
    double high_hz;     // last frequency at the band's gain, Hz, >= low_hz
    double gain = 0.0;  // linear gain inside the band, 0 (removed) .. 1
};

// Applies every band to both channels of `bus` (in place). Between low_hz - taper_hz and low_hz,
// and between high_hz and high_hz + taper_hz, the gain moves smoothly from 1 to the band's gain
// (taper_hz > 0). Where bands overlap their gains multiply.
void carve_bands(Bus& bus, const std::vector<Band>& bands, double taper_hz);

}  // namespace tessora::track
