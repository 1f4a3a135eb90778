// Spectrum of a 2048-sample mono window: Hann weighting, kissfft real transform, amplitude scaling.
#include "audio/spectrum_analyser.h"

#include <cmath>
#include <cstdlib>

#include <kiss_fftr.h>

namespace tessora {

struct SpectrumAnalyser::State {
    kiss_fftr_cfg cfg = nullptr;                           // real-input transform of kWindow points
    kiss_fft_cpx bins[SpectrumAnalyser::kWindow / 2 + 1];  // transform output
};

SpectrumAnalyser::SpectrumAnalyser() : state_(new State) {
    state_->cfg = kiss_fftr_alloc(kWindow, 0, nullptr, nullptr);
    const double pi = 3.14159265358979323846;
    for (int n = 0; n < kWindow; ++n) {
        hann_[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi * n / kWindow));
    }
}

SpectrumAnalyser::~SpectrumAnalyser() {
    kiss_fftr_free(state_->cfg);
    delete state_;
}

void SpectrumAnalyser::analyse(const float* window, float* out) {
    if (state_->cfg == nullptr) {  // the transform could not be set up: report silence
        for (int k = 0; k < kBins; ++k) out[k] = 0.0f;
        return;
    }
    for (int n = 0; n < kWindow; ++n) weighted_[n] = window[n] * hann_[n];
    kiss_fftr(state_->cfg, weighted_.data(), state_->bins);
    // Sum of the Hann weights is kWindow / 2; one-sided amplitude doubles every bin but DC.
    const float dc_scale = 1.0f / (kWindow / 2);
    const float scale = 2.0f / (kWindow / 2);
    for (int k = 0; k < kBins; ++k) {
        const double re = state_->bins[k].r;
        const double im = state_->bins[k].i;
        out[k] = static_cast<float>(std::sqrt(re * re + im * im)) * (k == 0 ? dc_scale : scale);
    }
}

void SpectrumAnalyser::analyse_ending_at(const float* samples, std::int64_t count, std::int64_t end,
                                         float* out) {
    for (int i = 0; i < kWindow; ++i) {
        const std::int64_t index = end - kWindow + i;
        gathered_[static_cast<std::size_t>(i)] =
            index >= 0 && index < count ? samples[index] : 0.0f;
    }
    analyse(gathered_.data(), out);
}

}  // namespace tessora
