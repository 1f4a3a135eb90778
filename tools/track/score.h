// The composition of tess.ogg: its sections and the whole arrangement rendered to a stereo buffer; used by the generator.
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

// The true peak the mix is set to before encoding. Well under the ceiling on purpose: the
// encoder's noise in the carved bands grows with the level, and at -1.6 dBFS it still fired a
// few passes of its own.
inline constexpr double kMasterTruePeakDbfs = -4.6;

// Renders the whole track (kTrackSeconds of interleaved stereo at kRate, true peak at
// kMasterTruePeakDbfs). Deterministic.
Bus compose();

}  // namespace tessora::track
