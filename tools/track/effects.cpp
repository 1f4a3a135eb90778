// Whole-bus effects: delay, reverb, ducking, limiter.
#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessora::track {

// `seconds` must span at least one sample, since the lines need a slot to read, and `out` must be
// at least as long as `in`. An impulse at frame 0 is heard on the left at d, on the right at 2d
// times feedback, and on the left again at 3d times feedback squared, less what the low-passes
// take.
void ping_pong_delay(const Bus& in, Bus& out, double seconds, double feedback, double level) {
    const std::size_t d = static_cast<std::size_t>(seconds * kRate);
    const std::size_t frames = in.size() / 2;
    std::vector<float> left(d, 0.0f), right(d, 0.0f);  // delay lines
    Biquad tone_l = Biquad::lowpass(4500.0, 0.7), tone_r = Biquad::lowpass(4500.0, 0.7);
    std::size_t p = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Both slots are read before they are overwritten, so a value comes back exactly d frames
        // after it was stored.
        const float dl = left[p];
        const float dr = right[p];
        const double mono = 0.5 * (in[2 * i] + in[2 * i + 1]);
        // The input enters the left line; each line feeds the other, so repeats alternate sides.
        left[p] = static_cast<float>(mono + feedback * tone_r.process(dr));
        right[p] = static_cast<float>(feedback * tone_l.process(dl));
        out[2 * i] += static_cast<float>(level * dl);
        out[2 * i + 1] += static_cast<float>(level * dr);
        if (++p == d) p = 0;
    }
}

namespace {

// A feedback delay line with a one-pole low-pass in its loop, so the highs die away sooner than
// the lows. The length must be above 0 and the feedback below 1, or the loop would not decay.
class Comb {
  public:
    explicit Comb(std::size_t length) : line_(length, 0.0f) {}
    float process(float x, float feedback, float damp) {
        const float y = line_[p_];
        // The two weights add up to 1, so damping leaves the lowest frequencies alone and their
        // decay depends on `feedback` only.
        store_ = y * (1.0f - damp) + store_ * damp;
        line_[p_] = x + store_ * feedback;
        if (++p_ == line_.size()) p_ = 0;
        return y;
    }

  private:
    std::vector<float> line_;
    std::size_t p_ = 0;
    float store_ = 0.0f;
};

// Thickens the echoes: an impulse of 1 comes out as -1 at once, then as 1, 0.5, 0.25 at multiples
// of the line's length.
class AllPass {
  public:
    explicit AllPass(std::size_t length) : line_(length, 0.0f) {}
    float process(float x) {
        const float b = line_[p_];
        line_[p_] = x + b * 0.5f;
        if (++p_ == line_.size()) p_ = 0;
        return b - x;
    }

  private:
    std::vector<float> line_;
    std::size_t p_ = 0;
};

// Comb and all-pass lengths in samples at 44.1 kHz; the right side is 23 samples longer.
constexpr std::array<std::size_t, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllPasses = {556, 441, 341, 225};

}  // namespace

// Both sides get the same mono input; the stereo width comes from the different line lengths
// alone. `out` must be at least as long as `in`.
void reverb(const Bus& in, Bus& out, double size, double damp, double level) {
    std::vector<Comb> cl, cr;
    std::vector<AllPass> al, ar;
    for (std::size_t n : kCombs) {
        cl.emplace_back(n);
        cr.emplace_back(n + 23);
    }
    for (std::size_t n : kAllPasses) {
        al.emplace_back(n);
        ar.emplace_back(n + 23);
    }
    // Size 0..1 maps to 0.7..0.98, which stays below 1 so that the tail always dies out.
    const auto feedback = static_cast<float>(0.7 + 0.28 * size);
    const auto d = static_cast<float>(0.4 * damp);
    Biquad pre = Biquad::highpass(250.0, 0.7);  // keep the low end dry
    const std::size_t frames = in.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        // The input is scaled far down because a comb with feedback 0.98 and no damping can build
        // up a resonance by 1 / (1 - 0.98) = 50 times, and eight of them are summed.
        const auto x = static_cast<float>(0.015 * pre.process(in[2 * i] + in[2 * i + 1]));
        float l = 0.0f, r = 0.0f;
        for (std::size_t k = 0; k < cl.size(); ++k) {
            l += cl[k].process(x, feedback, d);
            r += cr[k].process(x, feedback, d);
        }
        for (std::size_t k = 0; k < al.size(); ++k) {
            l = al[k].process(l);
            r = ar[k].process(r);
        }
        out[2 * i] += static_cast<float>(level * l);
        out[2 * i + 1] += static_cast<float>(level * r);
    }
}

void duck(Bus& bus, const std::vector<double>& kick_times, double depth, double release) {
    // Sorted on a copy, because `first` and `next` only move forward and would skip kicks given
    // out of order.
    std::vector<double> times = kick_times;
    std::sort(times.begin(), times.end());
    const std::size_t frames = bus.size() / 2;
    // A kick is dropped after 10 release times, when its dip has shrunk to e^-10, about 0.00005,
    // so removing it makes no audible step.
    std::size_t first = 0;  // the oldest kick still felt
    std::size_t next = 0;   // the next kick to come
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        while (next < times.size() && times[next] <= t) ++next;
        while (first < next && t - times[first] > 10.0 * release) ++first;
        // The dips of every kick still felt add up, each rising and falling without a corner:
        // a gain that jumped would spread the pads' energy down into bin 20.
        double dip = 0.0;
        for (std::size_t k = first; k < next; ++k) dip += smooth_hit(t - times[k], 0.008, release);
        // Overlapping dips can add up to more than 1; the clamp keeps the gain from falling below
        // 1 - depth.
        const double gain = 1.0 - depth * std::min(1.0, dip);
        bus[2 * i] = static_cast<float>(bus[2 * i] * gain);
        bus[2 * i + 1] = static_cast<float>(bus[2 * i + 1] * gain);
    }
}

// `knee` must be below 1, as the curve divides by 1 - knee. The bend starts with slope 1 at the
// knee and approaches 1: with knee 0.8, a sample of 1.2 becomes 0.8 + 0.2 * tanh(2) = 0.993.
void master(Bus& bus, double knee, double ceiling) {
    for (float& v : bus) {
        const double a = std::fabs(v);
        if (a > knee) {
            const double bent = knee + (1.0 - knee) * std::tanh((a - knee) / (1.0 - knee));
            v = static_cast<float>(v < 0 ? -bent : bent);
        }
    }
    // The peak is taken after the bending, so the final scale hits `ceiling` exactly up to
    // rounding. It also raises a quiet bus; a silent one is left as it is.
    float peak = 0.0f;
    for (float v : bus) peak = std::max(peak, std::fabs(v));
    if (peak > 0.0f) {
        const auto scale = static_cast<float>(ceiling / peak);
        for (float& v : bus) v *= scale;
    }
}

}  // namespace tessora::track
