// A whole music file decoded into memory, and its spectrum at any playback time.
#include "audio/decoded_music.h"

#include <algorithm>

#include "audio/linear_resampler.h"
#include "audio/vorbis_decoder.h"

namespace tessora {

bool DecodedMusic::load(const char* path, int rate) {
  rate_ = 0;
  channels_ = 0;
  stereo_.clear();
  mono_.clear();
  VorbisDecoder decoder;
  if (!decoder.open(path)) return false;
  const int out_rate = rate > 0 ? rate : decoder.rate();
  const std::int64_t expected = decoder.total_frames();
  if (expected > 0) {
    stereo_.reserve(static_cast<std::size_t>(
        2 * (expected * out_rate / std::max(1, decoder.rate()) + 16)));
  }
  LinearResampler resampler(out_rate);
  constexpr int kChunk = 4096;
  std::vector<float> chunk(2 * kChunk);
  for (;;) {
    const int made = resampler.produce(decoder, chunk.data(), kChunk);
    stereo_.insert(stereo_.end(), chunk.begin(), chunk.begin() + 2 * made);
    if (made < kChunk) break;
  }
  const std::size_t frames = stereo_.size() / 2;
  mono_.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) mono_[i] = 0.5f * (stereo_[2 * i] + stereo_[2 * i + 1]);
  rate_ = out_rate;
  channels_ = decoder.channels();
  return true;
}

void DecodedMusic::spectrum_at(std::int64_t elapsed_ms, float* out) {
  spectrum_ending_at(elapsed_ms * rate_ / 1000, out);  // before the start: all silence anyway
}

void DecodedMusic::spectrum_ending_at(std::int64_t end, float* out) {
  const int n = SpectrumAnalyser::kWindow;
  const auto total = static_cast<std::int64_t>(mono_.size());
  for (int i = 0; i < n; ++i) {
    const std::int64_t index = end - n + i;
    window_[static_cast<std::size_t>(i)] =
        index >= 0 && index < total ? mono_[static_cast<std::size_t>(index)] : 0.0f;
  }
  analyser_.analyse(window_.data(), out);
}

}  // namespace tessora
