// The track's instruments: synthesised drums, bass, pad, pluck, lead and effects sounds, each
// adding one event to a bus.
//
// Times are in seconds from the start of the track, levels are linear peak amplitudes (about
// 0..1), notes are MIDI numbers. Every function adds into the bus and never reads from it; the
// random generator decides noise and phases, so the same calls give the same samples.
#pragma once

#include <vector>

#include "dsp.h"

namespace tessora::track {

// Frequency of the spectrum bin that carries the beat's low end (bin 12 of 2048 at 44.1 kHz).
inline constexpr double kBeatBodyHz = 12.0 * kRate / 2048.0;  // 258.4 Hz
// Frequency of the bin the hats are built around (bin 500).
inline constexpr double kHatHz = 500.0 * kRate / 2048.0;  // 10766.6 Hz

// Kick: a sub falling from 90 to 45 Hz and a short still tone on the beat body (kBeatBodyHz), both
// with soft attacks (smooth_hit), so the beat fills bin 12 and leaves bin 20 alone.
void kick(Bus& bus, double t, double level);
// Snare: a soft drum body tuned to kBeatBodyHz and a burst of noise above 2 kHz.
void snare(Bus& bus, double t, double level, Rng& rng);
// Hi-hat: metallic partials around kHatHz and narrow noise; decay in seconds (0.04 closed, 0.3
// open).
void hat(Bus& bus, double t, double level, double decay, float pan, Rng& rng);
// Crash cymbal: broad bright noise with a long tail.
void crash(Bus& bus, double t, double level, Rng& rng);
// Bass note: a sine with a soft start and end; `octave` (0..1) adds the octave above for bite.
// Sines only: the harmonics of a saw would land on bin 20.
void bass(Bus& bus, double t, double length, int note, double level, double octave);
// Pad chord: detuned saws per note through a low-pass that sweeps from cutoff_from to cutoff_to Hz.
void pad(Bus& bus, double t, double length, const std::vector<int>& notes, double level,
         double cutoff_from, double cutoff_to, Rng& rng);
// Plucked note for arpeggios and stabs: saw with a closing filter, decaying with time constant
// `decay` seconds.
void pluck(Bus& bus, double t, int note, double level, double cutoff, float pan,
           double decay = 0.14);
// Lead note: two detuned saws and a sine, with vibrato on long notes.
void lead(Bus& bus, double t, double length, int note, double level, double cutoff);
// Noise riser: a band of noise climbing from 900 Hz to 8 kHz while it swells.
void riser(Bus& bus, double t, double length, double level, Rng& rng);
// Low thump with a falling noise tail that marks a section change.
void downlifter(Bus& bus, double t, double level, Rng& rng);

}  // namespace tessora::track
