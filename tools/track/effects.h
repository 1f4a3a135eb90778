// Whole-bus effects of the track generator: ping-pong delay, reverb, kick ducking and the master
// limiter.
#pragma once

#include <vector>

#include "dsp.h"

namespace tessora::track {

// Adds to `out` a ping-pong echo of `in`: `seconds` between repeats, `feedback` 0..0.9, darker
// with every repeat.
void ping_pong_delay(const Bus& in, Bus& out, double seconds, double feedback, double level);

// Adds to `out` a stereo reverb of `in` (parallel combs and series all-passes); size 0..1 sets
// the tail, damp 0..1 its darkness.
void reverb(const Bus& in, Bus& out, double size, double damp, double level);

// Multiplies the bus by a gain that dips by up to `depth` (0..1) at each kick time and recovers
// with time constant `release` seconds: the pumping of dance music. The dip has no corners.
void duck(Bus& bus, const std::vector<double>& kick_times, double depth, double release);

// Soft limiter and normalisation: peaks above `knee` are bent smoothly, then the whole bus is
// scaled so that its peak is `ceiling`.
void master(Bus& bus, double knee, double ceiling);

}  // namespace tessora::track
