// Band removal by one real transform of each whole channel (kissfft).
#include "band_carve.h"

#include <kiss_fftr.h>

namespace tessora::track {
namespace {

// Gain of the cut at frequency hz: 0 inside a band, a raised cosine over its edges, else 1.
double gain_at(double hz, const std::vector<Band>& bands, double taper_hz) {
    double gain = 1.0;
    for (const Band& b : bands) {
        double drop = 0.0;  // 0: untouched .. 1: down to the band's gain
        if (hz >= b.low_hz && hz <= b.high_hz) {
            drop = 1.0;
        } else if (hz > b.low_hz - taper_hz && hz < b.low_hz) {
            drop = 0.5 - 0.5 * std::cos(kPi * (hz - (b.low_hz - taper_hz)) / taper_hz);
        } else if (hz > b.high_hz && hz < b.high_hz + taper_hz) {
            drop = 0.5 + 0.5 * std::cos(kPi * (hz - b.high_hz) / taper_hz);
        }
        gain *= 1.0 - drop * (1.0 - b.gain);
    }
    return gain;
}

}  // namespace

void carve_bands(Bus& bus, const std::vector<Band>& bands, double taper_hz) {
    const std::size_t frames = bus.size() / 2;
    const std::size_t n = frames + (frames % 2);  // kiss_fftr needs an even length
    if (n == 0) return;
    kiss_fftr_cfg forward = kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc(static_cast<int>(n), 1, nullptr, nullptr);
    std::vector<float> samples(n, 0.0f);
    std::vector<kiss_fft_cpx> spectrum(n / 2 + 1);
    std::vector<float> gains(n / 2 + 1);
    for (std::size_t k = 0; k < gains.size(); ++k) {
        const double hz = static_cast<double>(k) * kRate / static_cast<double>(n);
        gains[k] = static_cast<float>(gain_at(hz, bands, taper_hz) / static_cast<double>(n));
    }
    for (int channel = 0; channel < 2; ++channel) {
        for (std::size_t i = 0; i < frames; ++i) samples[i] = bus[2 * i + channel];
        kiss_fftr(forward, samples.data(), spectrum.data());
        for (std::size_t k = 0; k < spectrum.size(); ++k) {
            spectrum[k].r *= gains[k];
            spectrum[k].i *= gains[k];
        }
        kiss_fftri(inverse, spectrum.data(), samples.data());
        for (std::size_t i = 0; i < frames; ++i) bus[2 * i + channel] = samples[i];
    }
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
}

}  // namespace tessora::track
