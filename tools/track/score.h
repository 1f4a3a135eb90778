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

// Renders the whole track (kTrackSeconds of interleaved stereo at kRate, peak just below full
// scale). Deterministic.
Bus compose();

}  // namespace tessora::track
