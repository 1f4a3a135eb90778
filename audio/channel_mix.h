// Down-mix of Vorbis channel layouts (1 to 255 channels) to stereo; used by the decoder for
// playback and analysis.
//
// Layouts 1 to 8 follow the Vorbis channel order (mono; L R; L C R; FL FR RL RR; FL C FR RL RR;
// + LFE; 7.1 and 6.1 variants). Front channels go to their side, centres to both at -3 dB,
// surrounds to their side at -3 dB, a rear centre to both at -6 dB; the LFE channel is dropped.
// Each side is then divided by the sum of its gains so that full-scale input never exceeds full
// scale. Counts above 8 have no defined order: every channel goes equally to both sides (their
// mean).
#pragma once

#include <array>

namespace tessora {

class ChannelMix {
  public:
    static constexpr int kMaxChannels = 255;

    // channels: 1..kMaxChannels; anything else mixes to silence.
    explicit ChannelMix(int channels);

    int channels() const { return channels_; }

    // planar: channels() pointers to `frames` samples each (as libvorbisfile delivers them).
    // stereo: 2 * frames interleaved samples written (L R L R ...).
    void to_stereo(const float* const* planar, int frames, float* stereo) const;

  private:
    int channels_;                             // 0 when the count was out of range
    std::array<float, kMaxChannels> left_{};   // gain of each channel into the left side
    std::array<float, kMaxChannels> right_{};  // gain of each channel into the right side
};

// WAV and FLAC order their channels differently (FL FR FC LFE BL BR SL SR; 3: L R C; 7: FL FR FC
// LFE BC SL SR): puts the pointers of `channels` channels in that order into `vorbis` in the
// Vorbis order ChannelMix reads. Counts other than 3 to 8 are copied as they are.
void wave_to_vorbis_order(const float* const* wave, int channels, const float** vorbis);

}  // namespace tessora
