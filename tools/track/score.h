// The composition of tess.ogg: its sections and the whole arrangement rendered to a stereo buffer;
// used by the generator.
#pragma once

#include <vector>

#include "dsp.h"

namespace tessora::track {

inline constexpr double kTrackSeconds = 120.0;  // length of the file
inline constexpr double kMusicEnds = 117.5;     // s; silence from here on
inline constexpr double kBpm = 120.0;           // one bar of 4 beats = 2 s

struct Section {
    const char* name;
    double start;  // s
    double end;    // s
};

// Opening, build, drop, breakdown, second drop, finale (under the title from 98 s), ending.
const std::vector<Section>& sections();

// The times (s) of the flashes the score places, ascending, at most one a second.
std::vector<double> flash_times();

// The level the mix is set to before encoding: kMasterLoudness (integrated, loudness.h), unless
// that would put the true peak over kMasterTruePeakDbfs. Half a dB under the ceiling for the
// encoder's own overshoot; no louder than that on purpose, since the encoder's noise in the
// carved band grows with the level.
inline constexpr double kMasterTruePeakDbfs = -1.5;
inline constexpr double kMasterLoudness = -15.0;  // LUFS

// Renders the whole track (kTrackSeconds of interleaved stereo at kRate, set to the level above).
// Deterministic.
Bus compose();

}  // namespace tessora::track
