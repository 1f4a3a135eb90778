// The track's instruments: sample-by-sample synthesis of each event.
#include "instruments.h"

#include <algorithm>
#include <array>

namespace tessora::track {

// The hit is cut after 1.6 s, where the sub has decayed to e^(-1.6 / 0.26), about 0.002 of its
// level. Frames past the end of the bus are dropped by add_panned.
void kick(Bus& bus, double t, double level) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(1.6 * kRate);
    // Phases are accumulated in cycles because the sub's pitch moves: multiplying the current
    // frequency by u would give the wrong pitch during the fall.
    double sub = 0.0;
    double body = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        // The sub falls from 90 to 45 Hz; the body sits still on the beat bin. Both rise without a
        // corner, so neither reaches up to bin 20.
        const double fall = u / 0.03;
        // The Gaussian is flat at u = 0, so the pitch starts level at 90 Hz; it passes 61.6 Hz
        // after 30 ms and settles at 45 Hz.
        sub += (45.0 + 45.0 * std::exp(-fall * fall)) / kRate;
        body += kBeatBodyHz / kRate;
        const double v = 0.7 * std::sin(2.0 * kPi * sub) * smooth_hit(u, 0.009, 0.26) +
                         0.16 * std::sin(2.0 * kPi * body) * smooth_hit(u, 0.02, 0.07);
        add_panned(bus, start + i, static_cast<float>(level * v), 0.0f);
    }
}

// Noise is drawn from the caller's generator, so adding, removing or reordering hits changes the
// noise of everything that draws from it afterwards.
void snare(Bus& bus, double t, double level, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(0.9 * kRate);
    // Four poles of high-pass keep the noise well above bin 20; the body is a still tone on the
    // beat bin with a soft attack.
    Biquad hp1 = Biquad::highpass(2000.0, 0.54), hp2 = Biquad::highpass(2000.0, 1.31);
    Biquad lp = Biquad::lowpass(9000.0, 0.7);
    double p = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        p += kBeatBodyHz / kRate;
        const double body = 0.3 * std::sin(2 * kPi * p) * smooth_hit(u, 0.02, 0.08);
        // The envelope is applied after the filters, so they see steady noise and their ringing is
        // shaped along with it.
        const double noise =
            lp.process(hp2.process(hp1.process(rng.bipolar()))) * smooth_hit(u, 0.0015, 0.09);
        add_panned(bus, start + i, static_cast<float>(level * (body + 0.9 * noise)), 0.05f);
    }
}

namespace {
// Partials of the hats' metal, Hz: one on the hat bin (the strongest: it drives the swarm's
// bursts), the rest spread around it.
constexpr std::array<double, 10> kHatPartials = {kHatHz,  9230.0,  9815.0,  10240.0, 11390.0,
                                                 11870.0, 12420.0, 13050.0, 9540.0,  10530.0};
// Paired by index with kHatPartials, so the two arrays must be reordered together.
constexpr std::array<double, 10> kHatWeights = {3.0,  0.35, 0.4,  0.45, 0.4,
                                                0.35, 0.3,  0.25, 0.3,  0.35};
}  // namespace

// The hat lasts seven decay times plus 10 ms, by when it is down to about e^-7 or -61 dB; a decay
// of 0.05 s gives about 0.36 s.
void hat(Bus& bus, double t, double level, double decay, float pan, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>((decay * 7.0 + 0.01) * kRate);
    std::array<double, kHatPartials.size()> phase{};
    // Random start phases keep the partials from lining up into the same click on every hit. These
    // ten draws come before the noise, which fixes the order in which the generator is used.
    for (double& p : phase) p = rng.uniform();
    // Four equal sections in series: each has gain 1 at kHatHz, so the centre keeps its level
    // while the skirts get four times as steep in dB.
    std::array<Biquad, 4> band = {Biquad::bandpass(kHatHz, 2.5), Biquad::bandpass(kHatHz, 2.5),
                                  Biquad::bandpass(kHatHz, 2.5), Biquad::bandpass(kHatHz, 2.5)};
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, u / 0.0008) * std::exp(-u / decay);
        double metal = 0.0;
        for (std::size_t k = 0; k < kHatPartials.size(); ++k) {
            // The partials hold a fixed pitch, so their phase can be computed from u directly with
            // no accumulator.
            metal += kHatWeights[k] * std::sin(2 * kPi * (phase[k] + kHatPartials[k] * u));
        }
        double noise = rng.bipolar();
        for (Biquad& b : band) noise = b.process(noise);
        const double v = env * (0.16 * metal + 2.2 * noise);
        add_panned(bus, start + i, static_cast<float>(level * v), pan);
    }
}

// A fast and a slow decay are mixed: the 0.08 s part gives the strike and the 0.5 s part the wash.
// At the 3 s cut about 0.6 * e^-6 = 0.0015 is left.
void crash(Bus& bus, double t, double level, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(3.0 * kRate);
    Biquad hp_l = Biquad::highpass(3500.0, 0.6);
    Biquad hp_r = Biquad::highpass(3500.0, 0.6);
    Biquad hp2_l = Biquad::highpass(3500.0, 0.6);
    Biquad hp2_r = Biquad::highpass(3500.0, 0.6);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        const double env =
            std::min(1.0, u / 0.002) * (0.6 * std::exp(-u / 0.5) + 0.4 * std::exp(-u / 0.08));
        // Each side has its own noise draws and its own filter pair; sharing a filter would mix
        // the two signals through its state.
        const double l = hp2_l.process(hp_l.process(rng.bipolar())) * env * level;
        const double r = hp2_r.process(hp_r.process(rng.bipolar())) * env * level;
        // Pan -0.7 puts this noise into the left channel at about 1.37 and into the right at 0.33,
        // so the sides stay wide without being fully apart.
        add_panned(bus, start + i, static_cast<float>(l), -0.7f);
        add_panned(bus, start + i, static_cast<float>(r), 0.7f);
    }
}

void bass(Bus& bus, double t, double length, int note, double level, double octave) {
    const std::int64_t start = frame_at(t);
    const double release = 0.04;
    // Four release times are enough for the Gaussian release, which has fallen to e^-16 by then.
    const int n = static_cast<int>((length + 4.0 * release) * kRate);
    const double hz = note_hz(note);
    Sine sub;
    // The upper tone starts a quarter cycle in, at its peak; the envelope starts from 0, so this
    // makes no click.
    Sine up(0.25);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        // The decay of 1e9 s makes smooth_hit a pure rise; the fall from 1 to 0.7 comes from the
        // first factor and the end of the note from smooth_release.
        const double e = (0.7 + 0.3 * std::exp(-u / 0.25)) * smooth_hit(u, 0.01, 1e9) *
                         smooth_release(u, length, release);
        // With `octave` at 0 the note is a plain sine; at 1 the tone an octave up is added at
        // 0.35.
        const double v = sub.next(hz) + octave * 0.35 * up.next(2.0 * hz);
        add_panned(bus, start + i, static_cast<float>(level * e * v), 0.0f);
    }
}

// Both cutoffs must be above 0 for the sweep's ratio and power.
void pad(Bus& bus, double t, double length, const std::vector<int>& notes, double level,
         double cutoff_from, double cutoff_to, Rng& rng) {
    const std::int64_t start = frame_at(t);
    // Sustain is 1, so the decay time has no effect: the pad rises for 0.35 s, holds, then fades.
    // A note shorter than the attack is released from the level it has reached. The tail adds 7 *
    // 0.6 = 4.2 s after `length`.
    Envelope env{0.35, 1.0, 1.0, 0.6};
    const int n = static_cast<int>(env.length(length) * kRate);
    constexpr std::array<double, 5> kDetune = {0.0, -0.11, 0.11, -0.23, 0.23};  // semitones
    constexpr std::array<float, 5> kPan = {0.0f, -0.6f, 0.6f, -0.9f, 0.9f};
    struct Voice {
        Saw saw;
        double hz;
        float pan;
    };
    std::vector<Voice> voices;
    for (int note : notes) {
        for (std::size_t d = 0; d < kDetune.size(); ++d) {
            // Random phases keep the five saws of a note from starting with their edges together.
            voices.push_back({Saw(rng.uniform()), note_hz(note + kDetune[d]), kPan[d]});
        }
    }
    // Voices of unrelated phase add in power, so dividing by the root of their number keeps the
    // loudness about the same for any chord: three notes make 15 voices and a factor of 0.26.
    // `notes` must not be empty, as the root would be 0.
    const double gain = level / std::sqrt(static_cast<double>(voices.size()));
    Biquad l1 = Biquad::lowpass(cutoff_from, 0.7), l2 = Biquad::lowpass(cutoff_from, 0.7);
    Biquad r1 = Biquad::lowpass(cutoff_from, 0.7), r2 = Biquad::lowpass(cutoff_from, 0.7);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        // Recomputing the coefficients costs a sine and a cosine, so it is done every 32 samples,
        // about 0.7 ms; retune keeps the filter state, so the sweep goes on without a restart.
        if (i % 32 == 0) {
            const double x = std::min(1.0, u / length);
            // The sweep is even in octaves: from 400 to 1600 Hz it is at 800 Hz halfway. After
            // `length` x stays at 1, so the release is heard at cutoff_to.
            const double cutoff = cutoff_from * std::pow(cutoff_to / cutoff_from, x);
            l1.retune(cutoff, 0.7);
            l2.retune(cutoff, 0.7);
            r1.retune(cutoff, 0.7);
            r2.retune(cutoff, 0.7);
        }
        double l = 0.0, r = 0.0;
        for (Voice& v : voices) {
            const double s = v.saw.next(v.hz);
            // The same pan law as add_panned but without its factor of 1.414, so a centred voice
            // reaches each side at 0.707. The voices are summed per side first so that two filters
            // a side serve them all.
            const double a = (v.pan + 1.0) * 0.25 * kPi;
            l += s * std::cos(a);
            r += s * std::sin(a);
        }
        const double e = env.at(u, length) * gain;
        const std::int64_t f = start + i;
        // Only the end of the bus is tested here, so `t` must not be negative.
        if (2 * f + 1 < static_cast<std::int64_t>(bus.size())) {
            bus[2 * f] += static_cast<float>(e * l2.process(l1.process(l)));
            bus[2 * f + 1] += static_cast<float>(e * r2.process(r1.process(r)));
        }
    }
}

void pluck(Bus& bus, double t, int note, double level, double cutoff, float pan, double decay) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>((decay * 4.5 + 0.01) * kRate);
    const double hz = note_hz(note);
    Saw a(0.0), b(0.3);
    // The corner starts at four times `cutoff`, which is what the sweep below gives at u = 0.
    Biquad f1 = Biquad::lowpass(cutoff * 4.0, 0.9), f2 = Biquad::lowpass(cutoff * 4.0, 0.7);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        if (i % 32 == 0) {
            // The brightness falls faster than the note: after 60 ms the corner is at 2.1 times
            // `cutoff`, and it then settles towards `cutoff` itself.
            const double c = cutoff * (1.0 + 3.0 * std::exp(-u / 0.06));
            f1.retune(c, 0.9);
            f2.retune(c, 0.7);
        }
        const double env = smooth_hit(u, 0.003, decay);
        // The second saw is 0.4 % sharp, so the pair beats slowly, at 1.76 Hz for a note of 440
        // Hz.
        const double v = f2.process(f1.process(0.5 * (a.next(hz) + b.next(hz * 1.004)))) * env;
        add_panned(bus, start + i, static_cast<float>(level * v), pan);
    }
}

void lead(Bus& bus, double t, double length, int note, double level, double cutoff) {
    const std::int64_t start = frame_at(t);
    // The note settles at 0.75 of its peak, and its release tail runs 7 * 0.12 = 0.84 s past
    // `length`.
    Envelope env{0.012, 0.3, 0.75, 0.12};
    const int n = static_cast<int>(env.length(length) * kRate);
    const double hz = note_hz(note);
    Saw a(0.0), b(0.5);
    Sine s;
    Biquad f1 = Biquad::lowpass(cutoff, 0.8), f2 = Biquad::lowpass(cutoff, 0.7);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        // Vibrato waits 0.2 s, then grows to its full 0.4 % over a third of a second. Its sine is
        // counted from 0.2 s, so it starts at 0 and the pitch does not jump.
        const double vib = u > 0.2 ? 1.0 + 0.004 * std::sin(2 * kPi * 5.2 * (u - 0.2)) *
                                               std::min(1.0, (u - 0.2) * 3)
                                   : 1.0;
        // All three oscillators take the same vibrato factor, so their detuning ratios stay fixed
        // while the pitch moves.
        const double osc = 0.45 * a.next(hz * vib * 1.003) + 0.45 * b.next(hz * vib * 0.997) +
                           0.5 * s.next(hz * vib);
        const double v = f2.process(f1.process(osc)) * env.at(u, length);
        add_panned(bus, start + i, static_cast<float>(level * v), 0.0f);
    }
}

// Level and pitch depend on the fraction x of the length, so a longer riser is a slower one. There
// is no release: it stops near full level when the loop ends.
void riser(Bus& bus, double t, double length, double level, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(length * kRate);
    Biquad bl = Biquad::bandpass(900.0, 1.5), br = Biquad::bandpass(900.0, 1.5);
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        if (i % 32 == 0) {
            // The centre rises evenly in octaves from 900 towards 8000 Hz; halfway it is at 2683
            // Hz, where the squared envelope is only at a quarter of `level`.
            const double hz = 900.0 * std::pow(8000.0 / 900.0, x);
            bl.retune(hz, 1.5);
            br.retune(hz, 1.5);
        }
        const double env = level * x * x;
        add_panned(bus, start + i, static_cast<float>(env * bl.process(rng.bipolar())), -0.5f);
        add_panned(bus, start + i, static_cast<float>(env * br.process(rng.bipolar())), 0.5f);
    }
}

// Two layers share one centred output: a low sine thump and a band of noise that sweeps downwards.
void downlifter(Bus& bus, double t, double level, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(3.5 * kRate);
    Biquad b = Biquad::bandpass(6000.0, 1.2);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        // The band's centre falls evenly in octaves to 900 Hz in 2.5 s and stays there for the
        // last second, while the noise goes on fading.
        if (i % 32 == 0) b.retune(6000.0 * std::pow(900.0 / 6000.0, std::min(1.0, u / 2.5)), 1.2);
        const double fall = u / 0.1;
        // The thump's pitch falls from 70 Hz towards 40 Hz, passing 51 Hz after 0.1 s; as in the
        // kick, the phase is accumulated because the pitch moves.
        phase += (40.0 + 30.0 * std::exp(-fall * fall)) / kRate;
        const double thump = std::sin(2 * kPi * phase) * smooth_hit(u, 0.012, 0.4);
        const double swish = b.process(rng.bipolar()) * smooth_hit(u, 0.01, 0.7);
        add_panned(bus, start + i, static_cast<float>(level * (0.8 * thump + 0.6 * swish)), 0.0f);
    }
}

}  // namespace tessora::track
