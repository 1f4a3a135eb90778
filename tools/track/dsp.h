// Small deterministic signal-processing parts of the track generator: random numbers, filters,
// oscillators, note pitch.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tessora::track {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr int kRate = 44100;  // Hz, the track's sample rate

// A stereo signal: interleaved L R floats, full scale +-1.0.
using Bus = std::vector<float>;

// Seconds to a frame index (truncated).
inline std::int64_t frame_at(double seconds) {
    return static_cast<std::int64_t>(seconds * kRate);
}

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
inline double note_hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Adds a mono sample to a bus frame with a constant-power pan (-1 left .. +1 right).
inline void add_panned(Bus& bus, std::int64_t frame, float v, float pan) {
    if (frame < 0 || 2 * frame + 1 >= static_cast<std::int64_t>(bus.size())) return;
    const double a = (pan + 1.0) * 0.25 * kPi;
    bus[2 * frame] += static_cast<float>(v * std::cos(a) * 1.41421356);
    bus[2 * frame + 1] += static_cast<float>(v * std::sin(a) * 1.41421356);
}

// xorshift64*: the same sequence on every machine.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() {
        return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
    }                                                   // [0, 1)
    double bipolar() { return 2.0 * uniform() - 1.0; }  // [-1, 1)

  private:
    std::uint64_t state_;
};

// Second-order filter section (RBJ cookbook forms), direct form I in double precision.
class Biquad {
  public:
    static Biquad lowpass(double hz, double q) { return make(0, hz, q); }
    static Biquad highpass(double hz, double q) { return make(1, hz, q); }
    static Biquad bandpass(double hz, double q) { return make(2, hz, q); }  // 0 dB peak
    // A section of given coefficients b0, b1, b2, a1, a2 (a0 = 1), at any rate (for the
    // loudness meter's K-weighting); retune does not apply to it.
    static Biquad with_coefficients(const double (&c)[5]) {
        Biquad f;
        f.kind_ = -1;
        f.b0_ = c[0];
        f.b1_ = c[1];
        f.b2_ = c[2];
        f.a1_ = c[3];
        f.a2_ = c[4];
        return f;
    }

    // Recomputes the coefficients for a new corner, keeping the state (for sweeps).
    void retune(double hz, double q) { *this = with_state(make(kind_, hz, q)); }

    double process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

  private:
    static Biquad make(int kind, double hz, double q) {
        Biquad f;
        f.kind_ = kind;
        if (hz > 0.45 * kRate) hz = 0.45 * kRate;
        if (hz < 5.0) hz = 5.0;
        const double w = 2.0 * kPi * hz / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        double b0 = 0, b1 = 0, b2 = 0;
        if (kind == 0) {
            b0 = (1.0 - c) / 2.0;
            b1 = 1.0 - c;
            b2 = (1.0 - c) / 2.0;
        } else if (kind == 1) {
            b0 = (1.0 + c) / 2.0;
            b1 = -(1.0 + c);
            b2 = (1.0 + c) / 2.0;
        } else {
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
        }
        f.b0_ = b0 / a0;
        f.b1_ = b1 / a0;
        f.b2_ = b2 / a0;
        f.a1_ = -2.0 * c / a0;
        f.a2_ = (1.0 - alpha) / a0;
        return f;
    }
    Biquad with_state(Biquad f) const {
        f.x1_ = x1_;
        f.x2_ = x2_;
        f.y1_ = y1_;
        f.y2_ = y2_;
        return f;
    }
    int kind_ = 0;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Sawtooth with polyBLEP edges (little aliasing); phase in cycles.
class Saw {
  public:
    explicit Saw(double phase = 0.0) : phase_(phase) {}
    double next(double hz) {
        const double dt = hz / kRate;
        double v = 2.0 * phase_ - 1.0;
        v -= blep(phase_, dt);
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

  private:
    static double blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    double phase_;
};

// Sine by phase accumulation.
class Sine {
  public:
    explicit Sine(double phase = 0.0) : phase_(phase) {}
    double next(double hz) {
        const double v = std::sin(2.0 * kPi * phase_);
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return v;
    }

  private:
    double phase_;
};

// A hit's envelope without corners: a Gaussian rise over about `attack` seconds into an exponential
// decay with time constant `decay`. Every derivative is continuous, so the hit spreads far less
// energy away from its own pitch than a linear attack does (what the intro's bin 20 would read).
inline double smooth_hit(double u, double attack, double decay) {
    if (u <= 0.0) return 0.0;
    const double a = u / attack;
    return (1.0 - std::exp(-a * a)) * std::exp(-u / decay);
}

// The end of a held note without a corner: 1 until `gate`, then a Gaussian fall with time scale
// `release` seconds.
inline double smooth_release(double u, double gate, double release) {
    if (u <= gate) return 1.0;
    const double r = (u - gate) / release;
    return std::exp(-r * r);
}

// Linear attack, then exponential decay towards `sustain`, then exponential release after `gate`.
struct Envelope {
    double attack = 0.005;  // s
    double decay = 0.2;     // s, time constant
    double sustain = 1.0;   // level 0..1
    double release = 0.1;   // s, time constant
    double at(double t, double gate) const {
        if (t < 0) return 0.0;
        auto held = [&](double u) {
            if (u < attack) return u / attack;
            return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
        };
        if (t < gate) return held(t);
        return held(gate) * std::exp(-(t - gate) / release);
    }
    double length(double gate) const { return gate + 7.0 * release; }  // where it is below -60 dB
};

}  // namespace tessora::track
