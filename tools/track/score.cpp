// The composition of tess.ogg: A minor, 120 BPM, i-VI-III-VII, arranged for the swarm.
//
// The spectrum the intro reads shaped the arrangement: drums carry the low end of the beat in
// bin 12 (258 Hz: soft still tones in the kick and the snare) and the hats sit on bin 500
// (10.8 kHz), so the swarm's bursts follow the rhythm. The flash is the music's to place, so
// nothing of the music may reach bin 20 (431 Hz) or bin 300 (6.46 kHz), while the music keeps
// its body at every other height:
// - below the gap, a dark pad of low voicings (87-330 Hz) under the chords and the bass's sines;
//   above it, the chords and tunes from E5 (659 Hz) up;
// - the finished mix has 350-515 Hz removed (four bins either side of bin 20, where the analysis
//   window's main lobe and first side lobes reach), the edges of what is left next to it turned
//   down (290-350 Hz to 0.35, 515 Hz - 1 kHz to 0.25), and 5.65-7.05 kHz removed around bin 300
//   (band_carve.h). The shelves are for the encoder, not the window: in its short blocks, which
//   every drum hit starts, one coefficient spans 344-516 Hz, and the coarse coding of what lies
//   next to it puts noise into bin 20 in proportion to that loudness. With 515 Hz - 1 kHz at full
//   level that noise fired a pass a bar in the drops;
// - the lowest octave is turned down by 4.4 dB and the kick's sub is softer: the same noise
//   follows the bass, and the mix reaches its loudness with less of it.
// A faint tone holds bin 20 inside the trigger's window from the first sample to the last, and a
// short ping on bin 300 fires exactly one pass at each flash the score asks for: the section
// changes, the crashes and the downbeats of the drops, never more than one a second.
#include "score.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "band_carve.h"
#include "effects.h"
#include "flash_cues.h"
#include "instruments.h"
#include "levels.h"
#include "loudness.h"

namespace tessora::track {
namespace {

constexpr double kBar = 4 * 60.0 / kBpm;  // s
double at(double bar, double beat = 0.0) {
    return bar * kBar + beat * kBar / 4.0;
}

// The progression, one chord a bar: Am, F, C, G.
constexpr std::array<int, 4> kRoots = {33, 29, 36, 31};  // A1 F1 C2 G1
// Voicings above 650 Hz (E5 and up): leave the band around 431 Hz alone.
const std::array<std::vector<int>, 4> kHigh = {
    std::vector<int>{76, 81, 84, 88}, {77, 81, 84, 89}, {76, 79, 84, 88}, {79, 83, 86, 91}};
// Wide voicings for the full drops: the high chord with its root an octave above on top.
const std::array<std::vector<int>, 4> kWide = {std::vector<int>{76, 81, 84, 88, 93},
                                               {77, 81, 84, 89, 89},
                                               {76, 79, 84, 88, 96},
                                               {79, 83, 86, 91, 91}};

// Low voicings for the body under the chords, from F2 to E4 (87-330 Hz; the F chord takes its
// major seventh, E4, since its third, A4, is bin 20 itself): the lower mids the high chords leave
// empty. Their fundamentals stay under the carved band; their partials there go with the carve.
const std::array<std::vector<int>, 4> kLow = {std::vector<int>{45, 52, 57, 60, 64},
                                              {41, 48, 53, 57, 64},
                                              {48, 52, 55, 60, 64},
                                              {43, 50, 55, 59, 62}};

// The lead's tune over four bars: (bar, sixteenth, length in sixteenths, note).
struct Note {
    int bar;
    int step;
    int length;
    int note;
};
constexpr std::array<Note, 22> kTune = {{
    {0, 0, 4, 76}, {0, 4, 2, 74},  {0, 6, 2, 72},  {0, 8, 2, 74},  {0, 10, 4, 76}, {0, 14, 2, 69},
    {1, 0, 6, 72}, {1, 6, 2, 69},  {1, 8, 2, 72},  {1, 10, 2, 74}, {1, 12, 4, 72}, {2, 0, 4, 76},
    {2, 4, 4, 79}, {2, 8, 2, 76},  {2, 10, 2, 74}, {2, 12, 4, 72}, {3, 0, 6, 74},  {3, 6, 2, 71},
    {3, 8, 4, 67}, {3, 12, 2, 71}, {3, 14, 1, 74}, {3, 15, 1, 76},
}};

struct Mix {
    Bus drums, bass, music, dry, echo_send;  // music goes through the reverb, dry does not
    Bus body;                                // the low pad, dry, without the beat's bin
    std::vector<double> kicks;               // s
    Rng rng{20240601};
    explicit Mix(std::size_t samples)
        : drums(samples),
          bass(samples),
          music(samples),
          dry(samples),
          echo_send(samples),
          body(samples) {}
};

void four_on_the_floor(Mix& m, int from_bar, int to_bar, double level) {
    for (int b = from_bar; b < to_bar; ++b) {
        for (int q = 0; q < 4; ++q) {
            kick(m.drums, at(b, q), level);
            m.kicks.push_back(at(b, q));
        }
    }
}

void backbeat(Mix& m, int from_bar, int to_bar, double level) {
    for (int b = from_bar; b < to_bar; ++b) {
        snare(m.drums, at(b, 1), level, m.rng);
        snare(m.drums, at(b, 3), level, m.rng);
    }
}

void snare_roll(Mix& m, int bar, double from_level, double to_level) {
    for (int s = 0; s < 16; ++s) {
        const double x = s / 15.0;
        snare(m.drums, at(bar, s / 4.0), from_level + (to_level - from_level) * x, m.rng);
    }
}

// Hats: closed on every step of `per_beat` per beat, an open hat on each off-beat when asked.
void hats(Mix& m, int from_bar, int to_bar, int per_beat, double level, bool open_offbeats) {
    for (int b = from_bar; b < to_bar; ++b) {
        for (int s = 0; s < 4 * per_beat; ++s) {
            const double beat = static_cast<double>(s) / per_beat;
            const bool offbeat = std::fmod(beat, 1.0) == 0.5;
            // The hats carry most of the swarm's beat (bin 500) now that bin 12 must stay soft:
            // louder than the mix alone would want, the hat on the beat the loudest.
            if (open_offbeats && offbeat) {
                hat(m.drums, at(b, beat), level * 0.45, 0.22, 0.25f, m.rng);
            } else {
                const double accent = offbeat ? 1.2 : (std::fmod(beat, 1.0) == 0.0 ? 1.4 : 0.7);
                hat(m.drums, at(b, beat), level * accent, 0.035, -0.25f, m.rng);
            }
        }
    }
}

// Bass on the off-beat eighths (the kick has the beat), root of each bar's chord; `bite` 0..1
// adds the octave above to the low notes.
void offbeat_bass(Mix& m, int from_bar, int to_bar, double level, double bite) {
    for (int b = from_bar; b < to_bar; ++b) {
        const int root = kRoots[static_cast<std::size_t>(b % 4)];
        for (int q = 0; q < 4; ++q) {
            const int note =
                (q == 3 && b % 2 == 1) ? root + 12 : root;  // an octave jump now and then
            bass(m.bass, at(b, q + 0.5), 0.2, note, level, note < 40 ? bite : 0.0);
        }
    }
}

// Long bass notes, one a bar.
void drone(Mix& m, int from_bar, int to_bar, double level) {
    for (int b = from_bar; b < to_bar; ++b) {
        bass(m.bass, at(b), kBar * 0.98, kRoots[static_cast<std::size_t>(b % 4)], level, 0.0);
    }
}

void pads(Mix& m, int from_bar, int to_bar, bool high, double level, double cutoff_from,
          double cutoff_to) {
    const int bars = to_bar - from_bar;
    for (int b = from_bar; b < to_bar; ++b) {
        const double x0 = static_cast<double>(b - from_bar) / bars;
        const double x1 = static_cast<double>(b - from_bar + 1) / bars;
        const double c0 = cutoff_from * std::pow(cutoff_to / cutoff_from, x0);
        const double c1 = cutoff_from * std::pow(cutoff_to / cutoff_from, x1);
        const auto& chord = (high ? kHigh : kWide)[static_cast<std::size_t>(b % 4)];
        pad(m.music, at(b), kBar, chord, level, c0, c1, m.rng);
    }
}

// The body: a dark pad of the low voicings, one chord a bar, under everything else.
void body(Mix& m, int from_bar, int to_bar, double level) {
    for (int b = from_bar; b < to_bar; ++b) {
        pad(m.body, at(b), kBar, kLow[static_cast<std::size_t>(b % 4)], level, 450.0, 450.0, m.rng);
    }
}

// Off-beat chord stabs, dry: every note of the chord plucked together.
void stabs(Mix& m, int from_bar, int to_bar, double level) {
    for (int b = from_bar; b < to_bar; ++b) {
        const auto& chord = kHigh[static_cast<std::size_t>(b % 4)];
        for (int q = 0; q < 4; ++q) {
            for (std::size_t n = 0; n < chord.size(); ++n) {
                pluck(m.dry, at(b, q + 0.5), chord[n], level, 3000.0, n % 2 == 0 ? -0.3f : 0.3f,
                      0.045);
            }
        }
    }
}

// Sixteenth-note arpeggio over the chord, up and down, through the echo.
void arpeggio(Mix& m, int from_bar, int to_bar, bool high, double level, double cutoff_from,
              double cutoff_to) {
    constexpr std::array<int, 8> kOrder = {0, 1, 2, 3, 2, 1, 3, 2};
    const int bars = to_bar - from_bar;
    for (int b = from_bar; b < to_bar; ++b) {
        const auto& chord = (high ? kHigh : kWide)[static_cast<std::size_t>(b % 4)];
        for (int s = 0; s < 16; ++s) {
            const double x = (b - from_bar + s / 16.0) / bars;
            const double cutoff = cutoff_from * std::pow(cutoff_to / cutoff_from, x);
            const int note =
                chord[static_cast<std::size_t>(kOrder[static_cast<std::size_t>(s % 8)])] +
                (high ? 0 : 0);
            const float pan = (s % 2 == 0) ? -0.4f : 0.4f;
            pluck(m.music, at(b, s / 4.0), note, level * (s % 4 == 0 ? 1.0 : 0.7), cutoff, pan);
            pluck(m.echo_send, at(b, s / 4.0), note, level * 0.5, cutoff, pan);
        }
    }
}

// The tune, repeated every four bars; `octave` transposes it (+12 keeps it above 650 Hz, where
// it must stay).
void tune(Mix& m, int from_bar, int to_bar, int octave, double level, double cutoff) {
    for (int b = from_bar; b < to_bar; b += 4) {
        for (const Note& n : kTune) {
            const int bar = b + n.bar;
            if (bar >= to_bar) continue;
            const double t = at(bar, n.step / 4.0);
            const double len = n.length * kBar / 16.0 * 0.92;
            lead(m.music, t, len, n.note + octave, level, cutoff);
            lead(m.echo_send, t, len, n.note + octave, level * 0.45, cutoff);
        }
    }
}

// A fade to silence between two times; nothing after `to`.
void fade_out(Bus& bus, double from, double to) {
    const std::size_t frames = bus.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double g = 1.0;
        if (t >= to)
            g = 0.0;
        else if (t > from)
            g = 0.5 + 0.5 * std::cos(kPi * (t - from) / (to - from));
        bus[2 * i] = static_cast<float>(bus[2 * i] * g);
        bus[2 * i + 1] = static_cast<float>(bus[2 * i + 1] * g);
    }
}

}  // namespace

std::vector<double> flash_times() {
    std::vector<double> times;
    // Section changes, each with its crash or its downlifter.
    for (double bar : {8.0, 16.0, 24.0, 32.0, 40.0, 49.0}) times.push_back(at(bar));
    // The downbeats of the drops: one flash a bar.
    for (int bar = 17; bar < 32; ++bar) {
        if (bar != 24) times.push_back(at(bar));
    }
    // Bar 48 is the fill into the finale: no flash there, so that the finale's crash turns the
    // picture light under the title (every flash here swaps a dark red picture for a light
    // yellow one and back, and the red title does not read on the dark red).
    for (int bar = 41; bar < 48; ++bar) times.push_back(at(bar));
    std::sort(times.begin(), times.end());
    return times;
}

const std::vector<Section>& sections() {
    static const std::vector<Section> list = {
        {"opening", 0.0, 16.0},     {"build", 16.0, 32.0},     {"drop: stabs", 32.0, 48.0},
        {"drop: full", 48.0, 64.0}, {"breakdown", 64.0, 80.0}, {"second drop", 80.0, 98.0},
        {"finale", 98.0, 118.0},    {"silence", 118.0, 120.0},
    };
    return list;
}

Bus compose() {
    const std::size_t samples = 2 * static_cast<std::size_t>(kTrackSeconds * kRate);
    Mix m(samples);

    // Opening, bars 0-7: a high pad opening up, a sub drone, a distant arpeggio, first hats.
    pads(m, 0, 8, true, 0.3, 900.0, 5000.0);
    body(m, 0, 56, 0.15);
    drone(m, 2, 8, 0.2);
    arpeggio(m, 4, 8, true, 0.16, 1200.0, 3000.0);
    hats(m, 6, 8, 2, 0.2, false);
    riser(m.music, at(6), 2 * kBar, 0.2, m.rng);

    // Build, bars 8-15: the kick, the bass on the off-beat, hats, then the backbeat and a roll.
    four_on_the_floor(m, 8, 15, 0.8);
    for (int q = 0; q < 2; ++q) {
        kick(m.drums, at(15, q), 0.8);
        m.kicks.push_back(at(15, q));
    }
    hats(m, 8, 12, 2, 0.3, false);
    hats(m, 12, 16, 4, 0.3, true);
    offbeat_bass(m, 8, 16, 0.35, 0.0);
    backbeat(m, 12, 15, 0.6);
    snare_roll(m, 15, 0.2, 0.7);
    pads(m, 8, 16, true, 0.26, 5000.0, 7000.0);
    arpeggio(m, 8, 16, true, 0.18, 2000.0, 5000.0);
    riser(m.music, at(14), 2 * kBar, 0.3, m.rng);

    // Drop, bars 16-31: first dry chord stabs on the off-beat under the tune up high, so the
    // middle of the spectrum pulses; then wide chords, the tune in the fourth octave and a
    // brighter bass fill it.
    crash(m.drums, at(16), 0.35, m.rng);
    crash(m.drums, at(24), 0.3, m.rng);
    four_on_the_floor(m, 16, 32, 0.85);
    backbeat(m, 16, 32, 0.7);
    hats(m, 16, 32, 4, 0.34, true);
    offbeat_bass(m, 16, 24, 0.35, 0.0);
    offbeat_bass(m, 24, 32, 0.35, 0.8);
    stabs(m, 16, 24, 0.16);
    tune(m, 16, 24, 12, 0.3, 5000.0);
    pads(m, 24, 32, false, 0.36, 3000.0, 5000.0);
    tune(m, 24, 32, 12, 0.3, 4000.0);
    tune(m, 24, 32, 24, 0.1, 6000.0);
    arpeggio(m, 24, 32, true, 0.11, 3000.0, 3000.0);

    // Breakdown, bars 32-39: no drums, the high pad, the tune an octave up, then the way back.
    downlifter(m.drums, at(32), 0.5, m.rng);
    pads(m, 32, 40, true, 0.32, 6000.0, 6000.0);
    drone(m, 32, 40, 0.2);
    tune(m, 34, 38, 12, 0.26, 5000.0);
    pads(m, 36, 40, false, 0.26, 250.0, 3500.0);
    hats(m, 36, 40, 2, 0.22, false);
    snare_roll(m, 39, 0.2, 0.7);
    riser(m.music, at(38), 2 * kBar, 0.32, m.rng);

    // Second drop, bars 40-48: stabs again under the high tune, then chords and the tune in the
    // fourth octave, a fill into the finale.
    crash(m.drums, at(40), 0.35, m.rng);
    four_on_the_floor(m, 40, 48, 0.85);
    backbeat(m, 40, 48, 0.7);
    hats(m, 40, 48, 4, 0.34, true);
    offbeat_bass(m, 40, 44, 0.35, 0.0);
    offbeat_bass(m, 44, 49, 0.35, 0.8);
    stabs(m, 40, 44, 0.16);
    tune(m, 40, 44, 12, 0.3, 5000.0);
    pads(m, 44, 49, false, 0.36, 3500.0, 5000.0);
    tune(m, 44, 48, 12, 0.3, 4000.0);
    tune(m, 44, 48, 24, 0.1, 6000.0);
    snare_roll(m, 48, 0.25, 0.8);
    for (int q = 0; q < 4; ++q) {
        kick(m.drums, at(48, q), 0.85);
        m.kicks.push_back(at(48, q));
    }

    // Finale, bars 49-58 (98 s on, under the title): the tune an octave up over everything, then
    // the drums leave and the last chord fades out by 117.5 s.
    crash(m.drums, at(49), 0.4, m.rng);
    four_on_the_floor(m, 49, 55, 0.85);
    backbeat(m, 49, 55, 0.7);
    hats(m, 49, 55, 4, 0.36, true);
    offbeat_bass(m, 49, 55, 0.35, 0.8);
    pads(m, 49, 56, false, 0.36, 5000.0, 2000.0);
    tune(m, 49, 55, 12, 0.3, 5000.0);
    arpeggio(m, 49, 57, true, 0.13, 3000.0, 1500.0);
    drone(m, 55, 57, 0.2);
    pads(m, 56, 57, true, 0.28, 4000.0, 1500.0);
    pad(m.music, at(56), 1.5 * kBar, kHigh[0], 0.24, 3000.0, 800.0, m.rng);

    // Effects and the master.
    ping_pong_delay(m.echo_send, m.music, 3.0 * kBar / 16.0, 0.4, 0.35);
    Bus room(samples, 0.0f);
    reverb(m.music, room, 0.75, 0.5, 0.6);
    duck(m.music, m.kicks, 0.45, 0.13);
    duck(m.bass, m.kicks, 0.6, 0.09);
    Bus out(samples, 0.0f);
    duck(m.dry, m.kicks, 0.3, 0.1);
    // The body leaves the beat's bin (bin 12, 258 Hz, read with its neighbours) to the kick and
    // the snare, or the swarm would hear a beat between the beats.
    duck(m.body, m.kicks, 0.45, 0.13);
    carve_bands(m.body, {{240.0, 277.0}}, 10.0);
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = m.drums[i] + m.bass[i] + m.music[i] + m.dry[i] + m.body[i] + room[i];
    fade_out(out, 113.0, kMusicEnds);
    carve_bands(out, {{20.0, 90.0, 0.6}}, 60.0);  // the lowest octave 4.4 dB down
    master(out, 0.6, 0.8);

    // What the intro's flash trigger reads: nothing of the music near bins 20 and 300, then the
    // level, then the held band and the pings the score places.
    carve_bands(
        out, {{350.0, 515.0}, {290.0, 350.0, 0.35}, {515.0, 1000.0, 0.25}, {5650.0, 7050.0}}, 35.0);
    const Levels levels = measure_levels(out);
    const double loudness = integrated_loudness(out, kRate);
    if (levels.true_peak > 0.0) {
        const double to_peak = std::pow(10.0, kMasterTruePeakDbfs / 20.0) / levels.true_peak;
        const double to_loudness = std::pow(10.0, (kMasterLoudness - loudness) / 20.0);
        const auto scale = static_cast<float>(std::min(to_peak, to_loudness));
        for (float& v : out) v *= scale;
    }
    hold_faint_band(out, kBandReading);
    for (double t : flash_times()) flash_ping(out, t, kPingReading);
    return out;
}

}  // namespace tessora::track
