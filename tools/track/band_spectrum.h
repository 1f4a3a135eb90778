// The long-term spectrum of a music file in third-octave bands, and the rule that no band may be
// missing; used by the track's check.
//
// The mono mix (L + R) / 2 of the whole signal is cut into Hann windows of kLongWindow samples,
// half a window apart (the last partial window is dropped); their power spectra are averaged. A
// band's power is the sum over the bins whose centre frequency lies in [centre 2^-1/6, centre
// 2^1/6); its level is that power relative to the power of all bins, in dB. The bands are the
// base-2 third octaves 1000 2^(n/3) Hz from 63 Hz to 10 kHz (23 of them), named by their nominal
// centres.
//
// The rule: music has body at every height of the range. No band may lie more than kMaxBandGapDb
// under the median of the 23 band levels, except the three the intro's flash trigger needs
// nearly empty (band_carve.h, flash_cues.h): 400 and 500 Hz around bin 20 (431 Hz), 6300 Hz around
// bin 300 (6.46 kHz).
#pragma once

#include <vector>

namespace tessora::track {

inline constexpr int kLongWindow = 8192;       // samples per transform of the long-term spectrum
inline constexpr double kMaxBandGapDb = 25.0;  // dB a band may lie under the median band level

struct BandLevel {
    int nominal_hz;    // the band's name: 63, 80, ... 10000
    double centre_hz;  // exact centre, 1000 * 2^(n/3)
    double level_db;   // power relative to the whole spectrum, dB (-inf when empty)
    bool exempt;       // one of the flash trigger's bands (400, 500, 6300 Hz)
};

struct BandSpectrum {
    std::vector<BandLevel> bands;  // 63 Hz .. 10 kHz, ascending
    double median_db = 0.0;        // median of the band levels (the 12th of 23)
    // Bands (not exempt) more than kMaxBandGapDb under the median.
    std::vector<int> missing_hz() const;
};

// The spectrum of interleaved stereo `stereo` at `rate` Hz. A signal shorter than one window, or
// silent, gives every band -inf.
BandSpectrum band_spectrum(const std::vector<float>& stereo, int rate);

}  // namespace tessora::track
