// Statistics of a music file as the intro would read it.
#include "track_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_timeline.h"

namespace tessora::track {
namespace {

// Per-frame readings of the intro's spectrum consumers.
struct Frame {
    bool flash_quiet;  // bin 20 below 0.00001
    bool flash_loud;   // bins 20 and 300 together above 0.0003
    double level;      // the swarm's music level
};

// A stand-in for the run-time library's generator: 15-bit draws from a linear congruence.
class Draws {
  public:
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

  private:
    std::uint32_t state_ = 1;
};

}  // namespace

void print_analysis(DecodedMusic& music, int fps, std::FILE* out) {
    const auto frames = static_cast<std::int64_t>(kTrackSeconds * fps);
    std::vector<Frame> f(static_cast<std::size_t>(frames));
    float s[1024];
    for (std::int64_t i = 0; i < frames; ++i) {
        music.spectrum_at(elapsed_of_pass(i, fps), s);
        Frame& x = f[static_cast<std::size_t>(i)];
        x.flash_quiet = s[20] < 0.00001f;
        x.flash_loud = !x.flash_quiet && s[20] + s[300] > 0.0003f;
        x.level = std::min(1.0, s[500] * 3.0 + s[12] * 4.0);
    }

    // The swarm's burst test once per frame over the whole run.
    std::vector<bool> burst(f.size(), false);
    std::vector<double> threshold_after(f.size(), 0.0);
    Draws draws;
    double threshold = 0.2;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const int v = static_cast<int>(static_cast<float>(f[i].level) * 120);
        if (draws.next() * (1.0 / 32768.0) * v > threshold) {
            threshold += 0.02;
            draws.next();
            burst[i] = true;
        }
        threshold_after[i] = threshold;
    }

    const double beat = 60.0 / kBpm;
    std::fprintf(out, "%-12s %7s %7s %7s %7s %9s %9s %7s %9s\n", "section", "seconds", "flash",
                 "quiet", "loud", "level on", "level off", "bursts", "threshold");
    for (const Section& sec : sections()) {
        int n = 0, quiet = 0, loud = 0, bursts = 0, on_n = 0, off_n = 0;
        double on = 0, off = 0, thr = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const double t = static_cast<double>(i) / fps;
            if (t < sec.start || t >= sec.end) continue;
            ++n;
            quiet += f[i].flash_quiet;
            loud += f[i].flash_loud;
            bursts += burst[i];
            thr = threshold_after[i];
            // "On the beat": the first 100 ms after a beat, as the window reaches back 46 ms.
            if (std::fmod(t, beat) < 0.1) {
                on += f[i].level;
                ++on_n;
            } else {
                off += f[i].level;
                ++off_n;
            }
        }
        std::fprintf(out, "%-12s %3.0f-%-3.0f %6.1f%% %6.1f%% %6.1f%% %9.3f %9.3f %7d %9.2f\n",
                     sec.name, sec.start, sec.end, 100.0 * (quiet + loud) / n, 100.0 * quiet / n,
                     100.0 * loud / n, on / std::max(1, on_n), off / std::max(1, off_n), bursts,
                     thr);
    }

    // The waves: one row per bar, one digit per quarter second (0: no flash .. 9: all frames).
    std::fprintf(out,
                 "\nflashes per quarter second (0 none .. 9 all), one row per 2-second bar:\n");
    const int quarter = fps / 4;
    for (int bar = 0; bar < static_cast<int>(kTrackSeconds / 2); ++bar) {
        std::string row;
        for (int q = 0; q < 8; ++q) {
            int hit = 0;
            for (int k = 0; k < quarter; ++k) {
                const std::size_t i = static_cast<std::size_t>((bar * 8 + q) * quarter + k);
                hit += f[i].flash_quiet || f[i].flash_loud;
            }
            row += static_cast<char>('0' + std::min(9, hit * 10 / quarter));
        }
        std::fprintf(out, "%3d s  %s\n", bar * 2, row.c_str());
    }
}

}  // namespace tessora::track
