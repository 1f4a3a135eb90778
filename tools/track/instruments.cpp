// The track's instruments: sample-by-sample synthesis of each event.
#include "instruments.h"

#include <algorithm>
#include <array>

namespace tessora::track {

void kick(Bus& bus, double t, double level) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(0.5 * kRate);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        const double hz = 50.0 + 215.0 * std::exp(-u / 0.028);
        phase += hz / kRate;
        const double attack = std::min(1.0, u / 0.002);
        const double env = attack * (0.75 * std::exp(-u / 0.28) + 0.25 * std::exp(-u / 0.05));
        add_panned(bus, start + i, static_cast<float>(level * std::sin(2.0 * kPi * phase) * env),
                   0.0f);
    }
}

void snare(Bus& bus, double t, double level, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(0.35 * kRate);
    Biquad hp = Biquad::highpass(1800.0, 0.7);
    Biquad lp = Biquad::lowpass(9000.0, 0.7);
    double p1 = 0.0;
    double p2 = 0.25;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, u / 0.001);
        const double hz = kBeatBodyHz * (1.0 + 0.08 * std::exp(-u / 0.01));
        p1 += hz / kRate;
        p2 += 1.47 * kBeatBodyHz / kRate;
        const double body = (0.8 * std::sin(2 * kPi * p1) * std::exp(-u / 0.11) +
                             0.25 * std::sin(2 * kPi * p2) * std::exp(-u / 0.05));
        const double noise = lp.process(hp.process(rng.bipolar())) * std::exp(-u / 0.09);
        add_panned(bus, start + i, static_cast<float>(level * attack * (0.65 * body + 0.9 * noise)),
                   0.05f);
    }
}

namespace {
// Partials of the hats' metal, Hz: one on the hat bin, the rest spread around it.
constexpr std::array<double, 10> kHatPartials = {kHatHz,  9230.0,  9815.0,  10240.0, 11390.0,
                                                 11870.0, 12420.0, 13050.0, 9540.0,  10530.0};
constexpr std::array<double, 10> kHatWeights = {1.0,  0.35, 0.4,  0.45, 0.4,
                                                0.35, 0.3,  0.25, 0.3,  0.35};
}  // namespace

void hat(Bus& bus, double t, double level, double decay, float pan, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>((decay * 7.0 + 0.01) * kRate);
    std::array<double, kHatPartials.size()> phase{};
    for (double& p : phase) p = rng.uniform();
    std::array<Biquad, 4> band = {Biquad::bandpass(kHatHz, 2.5), Biquad::bandpass(kHatHz, 2.5),
                                  Biquad::bandpass(kHatHz, 2.5), Biquad::bandpass(kHatHz, 2.5)};
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, u / 0.0008) * std::exp(-u / decay);
        double metal = 0.0;
        for (std::size_t k = 0; k < kHatPartials.size(); ++k) {
            metal += kHatWeights[k] * std::sin(2 * kPi * (phase[k] + kHatPartials[k] * u));
        }
        double noise = rng.bipolar();
        for (Biquad& b : band) noise = b.process(noise);
        const double v = env * (0.16 * metal + 2.2 * noise);
        add_panned(bus, start + i, static_cast<float>(level * v), pan);
    }
}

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
        const double l = hp2_l.process(hp_l.process(rng.bipolar())) * env * level;
        const double r = hp2_r.process(hp_r.process(rng.bipolar())) * env * level;
        add_panned(bus, start + i, static_cast<float>(l), -0.7f);
        add_panned(bus, start + i, static_cast<float>(r), 0.7f);
    }
}

void bass(Bus& bus, double t, double length, int note, double level, double bright) {
    const std::int64_t start = frame_at(t);
    Envelope env{0.004, 0.25, 0.7, 0.03};
    const int n = static_cast<int>(env.length(length) * kRate);
    const double hz = note_hz(note);
    Sine sub;
    Saw saw(0.5);
    Biquad lp1 = Biquad::lowpass(hz * 3.0, 0.8);
    Biquad lp2 = Biquad::lowpass(hz * 3.0, 0.6);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        const double e = env.at(u, length);
        double v = sub.next(hz);
        if (bright > 0.0) v += bright * 0.5 * lp2.process(lp1.process(saw.next(2.0 * hz)));
        add_panned(bus, start + i, static_cast<float>(level * e * v), 0.0f);
    }
}

void pad(Bus& bus, double t, double length, const std::vector<int>& notes, double level,
         double cutoff_from, double cutoff_to, Rng& rng) {
    const std::int64_t start = frame_at(t);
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
            voices.push_back({Saw(rng.uniform()), note_hz(note + kDetune[d]), kPan[d]});
        }
    }
    const double gain = level / std::sqrt(static_cast<double>(voices.size()));
    Biquad l1 = Biquad::lowpass(cutoff_from, 0.7), l2 = Biquad::lowpass(cutoff_from, 0.7);
    Biquad r1 = Biquad::lowpass(cutoff_from, 0.7), r2 = Biquad::lowpass(cutoff_from, 0.7);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        if (i % 32 == 0) {
            const double x = std::min(1.0, u / length);
            const double cutoff = cutoff_from * std::pow(cutoff_to / cutoff_from, x);
            l1.retune(cutoff, 0.7);
            l2.retune(cutoff, 0.7);
            r1.retune(cutoff, 0.7);
            r2.retune(cutoff, 0.7);
        }
        double l = 0.0, r = 0.0;
        for (Voice& v : voices) {
            const double s = v.saw.next(v.hz);
            const double a = (v.pan + 1.0) * 0.25 * kPi;
            l += s * std::cos(a);
            r += s * std::sin(a);
        }
        const double e = env.at(u, length) * gain;
        const std::int64_t f = start + i;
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
    Biquad f1 = Biquad::lowpass(cutoff * 4.0, 0.9), f2 = Biquad::lowpass(cutoff * 4.0, 0.7);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        if (i % 32 == 0) {
            const double c = cutoff * (1.0 + 3.0 * std::exp(-u / 0.06));
            f1.retune(c, 0.9);
            f2.retune(c, 0.7);
        }
        const double env = std::min(1.0, u / 0.002) * std::exp(-u / decay);
        const double v = f2.process(f1.process(0.5 * (a.next(hz) + b.next(hz * 1.004)))) * env;
        add_panned(bus, start + i, static_cast<float>(level * v), pan);
    }
}

void lead(Bus& bus, double t, double length, int note, double level, double cutoff) {
    const std::int64_t start = frame_at(t);
    Envelope env{0.012, 0.3, 0.75, 0.12};
    const int n = static_cast<int>(env.length(length) * kRate);
    const double hz = note_hz(note);
    Saw a(0.0), b(0.5);
    Sine s;
    Biquad f1 = Biquad::lowpass(cutoff, 0.8), f2 = Biquad::lowpass(cutoff, 0.7);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        const double vib = u > 0.2 ? 1.0 + 0.004 * std::sin(2 * kPi * 5.2 * (u - 0.2)) *
                                               std::min(1.0, (u - 0.2) * 3)
                                   : 1.0;
        const double osc = 0.45 * a.next(hz * vib * 1.003) + 0.45 * b.next(hz * vib * 0.997) +
                           0.5 * s.next(hz * vib);
        const double v = f2.process(f1.process(osc)) * env.at(u, length);
        add_panned(bus, start + i, static_cast<float>(level * v), 0.0f);
    }
}

void riser(Bus& bus, double t, double length, double level, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(length * kRate);
    Biquad bl = Biquad::bandpass(300.0, 1.5), br = Biquad::bandpass(300.0, 1.5);
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        if (i % 32 == 0) {
            const double hz = 300.0 * std::pow(8000.0 / 300.0, x);
            bl.retune(hz, 1.5);
            br.retune(hz, 1.5);
        }
        const double env = level * x * x;
        add_panned(bus, start + i, static_cast<float>(env * bl.process(rng.bipolar())), -0.5f);
        add_panned(bus, start + i, static_cast<float>(env * br.process(rng.bipolar())), 0.5f);
    }
}

void downlifter(Bus& bus, double t, double level, Rng& rng) {
    const std::int64_t start = frame_at(t);
    const int n = static_cast<int>(2.5 * kRate);
    Biquad b = Biquad::bandpass(6000.0, 1.2);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / kRate;
        if (i % 32 == 0) b.retune(6000.0 * std::pow(200.0 / 6000.0, u / 2.5), 1.2);
        phase += (40.0 + 60.0 * std::exp(-u / 0.1)) / kRate;
        const double thump = std::sin(2 * kPi * phase) * std::exp(-u / 0.4);
        const double swish = b.process(rng.bipolar()) * std::exp(-u / 0.7);
        add_panned(bus, start + i, static_cast<float>(level * (0.8 * thump + 0.6 * swish)), 0.0f);
    }
}

}  // namespace tessora::track
