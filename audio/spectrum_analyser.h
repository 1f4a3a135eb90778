// Spectrum of a 2048-sample mono window (Hann, kissfft); used live by SoundSystem and offline by
// DecodedMusic.
//
// Scaling. With x[n] the window's samples (n = 0..2047, oldest first), w[n] = 0.5 - 0.5 cos(2 pi n
// / 2048) the periodic Hann window (sum of w = 1024) and X[k] = sum x[n] w[n] e^(-2 pi i k n /
// 2048):
//   out[0] = |X[0]| / 1024          (the DC part)
//   out[k] = |X[k]| * 2 / 1024      for k = 1..1023 (bin k is centred on k * rate / 2048 Hz)
// so every bin reads the amplitude of what it holds: a sine of amplitude A centred on bin k reads A
// (full scale 1.0 reads 1.0) and a constant level A reads A in bin 0. A sine half-way between
// two bins reads about 0.85 A in each (the Hann window's scalloping loss); its leakage falls off
// steeply with distance (below 1e-3 A ten bins away). The Nyquist bin 1024 is not reported.
//
// Owns its transform state and scratch; `analyse` allocates nothing. Not thread-safe: one caller
// at a time per object.
#pragma once

#include <array>
#include <cstdint>

#include "base/intro_sizes.h"

namespace tessora {

class SpectrumAnalyser {
  public:
    static constexpr int kWindow = 2048;         // samples per transform
    static constexpr int kBins = kSpectrumBins;  // magnitudes produced

    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // window: kWindow mono samples, oldest first, full scale +-1.0. out: kBins magnitudes.
    void analyse(const float* window, float* out);

    // The spectrum of the kWindow samples of a recording that end at index `end` (exclusive):
    // `samples` holds `count` of them from index 0; indices before 0 or from `count` on read as
    // silence (before the start, or not there yet).
    void analyse_ending_at(const float* samples, std::int64_t count, std::int64_t end, float* out);

    // The Hann weight of sample n (0..kWindow-1).
    float weight(int n) const { return hann_[n]; }

  private:
    struct State;
    State* state_;                           // kissfft configuration, owned
    std::array<float, kWindow> hann_{};      // window weights, 0..1
    std::array<float, kWindow> weighted_{};  // scratch: window * samples
    std::array<float, kWindow> gathered_{};  // scratch: the window of analyse_ending_at
};

}  // namespace tessora
