// The two sounds the intro's flash trigger listens for: the faint held band on bin 20 and the short
// pings on bin 300; used by the score.
//
// The intro rewrites its colour source in every pass whose spectrum has bin 20 below 0.00001
// (silence there) or bins 20 + 300 above 0.0003. So the track holds a faint sine exactly on bin
// 20 from its first sample to its last (reading kBandReading: inside the window, with room for
// what else leaks in), keeps everything else out of both bins (band_carve.h), and fires a flash
// only where it adds a ping: a 6 ms Hann-shaped burst on bin 300, centred on the analysis window
// of one pass, loud enough to fire that pass and too short to fire its neighbours (the window
// weighs a burst one pass away at about 0.18 of its centre).
//
// Passes are timed as the intro and tessora-render time them at `fps` passes per second: pass n
// reads the window of 2048 samples ending at frame (n * 1000 / fps) * 44100 / 1000.
#pragma once

#include <cstdint>

#include "dsp.h"

namespace tessora::track {

inline constexpr double kBandHz = 20.0 * kRate / 2048.0;   // 430.66 Hz, the centre of bin 20
inline constexpr double kPingHz = 300.0 * kRate / 2048.0;  // 6459.96 Hz, the centre of bin 300
// What bin 20 reads of the band (fires below 1e-5) and bin 300 of a ping at its own pass. The
// encoder's noise reaches bin 20 at up to about 2e-4 around the drums' hits; the band sits where
// that noise must be as large to cancel it (quiet) as to push bins 20 + 300 over 3e-4 (loud),
// and the ping is as faint as firing its pass allows, because the passes either side still read
// 0.18 of it in bin 300 on top of the downbeat's noise in bin 20.
inline constexpr double kBandReading = 1.3e-4;
inline constexpr double kPingReading = 4e-4;
inline constexpr int kCueFps = 60;  // passes per second the pings are aimed at

// Adds the band (a sine at kBandHz reading `reading` in the mono mix) to both channels of the
// whole bus.
void hold_faint_band(Bus& bus, double reading);

// The frame on which the analysis window of pass `pass` is centred, at `fps` passes per second.
std::int64_t window_centre_of_pass(std::int64_t pass, int fps);

// The pass (at kCueFps) whose window centre lies nearest to `seconds`: the one a ping there fires.
std::int64_t cue_pass(double seconds);

// Adds one ping centred on the window of the pass whose window centre lies nearest to `seconds`;
// returns that pass.
std::int64_t flash_ping(Bus& bus, double seconds, double reading);

}  // namespace tessora::track
