// The long-term third-octave spectrum (see band_spectrum.h).
#include "band_spectrum.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tessora::track {
namespace {

// This file does not include dsp.h, which defines the same name in the enclosing namespace;
// including both would make kPi ambiguous here.
constexpr double kPi = 3.14159265358979323846;
// Nominal centres of the third octaves 1000 * 2^(n/3), n = -12 .. 10.
constexpr std::array<int, 23> kNominal = {63,   80,   100,  125,  160,  200,  250,  315,
                                          400,  500,  630,  800,  1000, 1250, 1600, 2000,
                                          2500, 3150, 4000, 5000, 6300, 8000, 10000};
// Exponent n of the first band, tied to the first entry of kNominal: 1000 * 2^(-12/3) = 62.5 Hz,
// named 63. Changing the start of either one alone would mislabel every band.
constexpr int kFirstExponent = -12;

bool is_exempt(int nominal_hz) {
    return nominal_hz == 400 || nominal_hz == 500 || nominal_hz == 6300;
}

}  // namespace

// The finite test is needed beside the median test: in a silent signal the median is -inf too, and
// -inf >= -inf would count as present.
std::vector<int> BandSpectrum::missing_hz() const {
    std::vector<int> out;
    for (const BandLevel& b : bands) {
        // A silent band, or any band of a silent signal, is missing too.
        if (!b.exempt && !(std::isfinite(b.level_db) && b.level_db >= median_db - kMaxBandGapDb))
            out.push_back(b.nominal_hz);
    }
    return out;
}

BandSpectrum band_spectrum(const std::vector<float>& stereo, int rate) {
    const std::size_t frames = stereo.size() / 2;
    constexpr std::size_t n = kLongWindow;
    std::vector<double> power(n / 2 + 1, 0.0);
    // When this block is skipped, power stays all zero, which the level step below turns into -inf
    // for every band.
    if (frames >= n && rate > 0) {
        kiss_fftr_cfg fft = kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr);
        std::vector<float> window(n);
        std::vector<float> hann(n);
        std::vector<kiss_fft_cpx> bins(n / 2 + 1);
        // Dividing by n, not n - 1, makes windows half a window apart add up to exactly 1, so
        // frames away from the two ends weigh equally.
        for (std::size_t i = 0; i < n; ++i)
            hann[i] =
                static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / n));
        for (std::size_t start = 0; start + n <= frames; start += n / 2) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t f = start + i;
                window[i] = 0.5f * (stereo[2 * f] + stereo[2 * f + 1]) * hann[i];
            }
            kiss_fftr(fft, window.data(), bins.data());
            for (std::size_t k = 0; k < bins.size(); ++k) {
                const double re = bins[k].r, im = bins[k].i;
                // Powers are summed and never divided by the number of windows, because that
                // factor cancels in sum / total.
                power[k] += re * re + im * im;
            }
        }
        kiss_fftr_free(fft);
    }
    // The total includes the bins below and above the 23 bands, so the band powers need not add up
    // to 0 dB.
    double total = 0.0;
    for (double p : power) total += p;

    BandSpectrum s;
    for (std::size_t b = 0; b < kNominal.size(); ++b) {
        const double centre = 1000.0 * std::pow(2.0, (kFirstExponent + static_cast<int>(b)) / 3.0);
        const double low = centre * std::pow(2.0, -1.0 / 6.0);
        const double high = centre * std::pow(2.0, 1.0 / 6.0);
        double sum = 0.0;
        for (std::size_t k = 0; k < power.size(); ++k) {
            // At 44100 Hz the bins are 5.38 Hz apart, so the lowest band, 55.7 to 70.2 Hz, holds
            // just three of them (11, 12 and 13).
            const double hz = static_cast<double>(k) * rate / static_cast<double>(n);
            if (hz >= low && hz < high) sum += power[k];
        }
        const double level = total > 0.0 && sum > 0.0 ? 10.0 * std::log10(sum / total)
                                                      : -std::numeric_limits<double>::infinity();
        s.bands.push_back({kNominal[b], centre, level, is_exempt(kNominal[b])});
    }
    // nth_element reorders its input, so it works on a copy and s.bands stays in ascending
    // frequency. The exempt bands count towards the median as well.
    std::vector<double> levels;
    for (const BandLevel& b : s.bands) levels.push_back(b.level_db);
    std::nth_element(levels.begin(),
                     levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2), levels.end());
    s.median_db = levels[levels.size() / 2];
    return s;
}

}  // namespace tessora::track
