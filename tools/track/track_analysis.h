// Statistics of a music file as the intro would read it: flashes, music level and bursts per
// section; used by the generator.
#pragma once

#include <cstdio>

#include "audio/decoded_music.h"
#include "score.h"

namespace tessora::track {

// Prints, for every section, at `fps` frames per second: the fraction of frames whose spectrum
// fires the flash (bin 20 < 0.00001, or bins 20 + 300 > 0.0003), split by cause; the mean music
// level (3 x bin 500 + 4 x bin 12, at most 1) on and off the beat; and how many bursts a swarm
// would start, with its threshold, under the swarm's burst rule with a stand-in random sequence.
// Then a line per 2-second bar with the flash fraction of each quarter second.
void print_analysis(DecodedMusic& music, int fps, std::FILE* out);

}  // namespace tessora::track
