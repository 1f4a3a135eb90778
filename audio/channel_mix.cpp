// Down-mix of Vorbis channel layouts to stereo: gain tables per layout, normalised per side.
#include "audio/channel_mix.h"

namespace tessora {
namespace {

// Turns planar audio of many channels into interleaved stereo with a fixed gain per channel and
// side. The constructor works the gains out once, from the role of each channel in its layout, and
// to_stereo then only multiplies and adds. wave_to_vorbis_order rearranges channel pointers
// beforehand for sources in WAV order.
enum Role { kLeft, kRight, kCentre, kSurroundLeft, kSurroundRight, kRearCentre, kLfe };

// Vorbis channel order for the layouts it defines (index: channel count).
constexpr Role kLayout1[] = {kCentre};
constexpr Role kLayout2[] = {kLeft, kRight};
constexpr Role kLayout3[] = {kLeft, kCentre, kRight};
constexpr Role kLayout4[] = {kLeft, kRight, kSurroundLeft, kSurroundRight};
constexpr Role kLayout5[] = {kLeft, kCentre, kRight, kSurroundLeft, kSurroundRight};
constexpr Role kLayout6[] = {kLeft, kCentre, kRight, kSurroundLeft, kSurroundRight, kLfe};
constexpr Role kLayout7[] = {kLeft,          kCentre,     kRight, kSurroundLeft,
                             kSurroundRight, kRearCentre, kLfe};
// Two surround pairs share the same roles, so side and rear channels get equal gains.
constexpr Role kLayout8[] = {kLeft,          kCentre,       kRight,         kSurroundLeft,
                             kSurroundRight, kSurroundLeft, kSurroundRight, kLfe};
constexpr const Role* kLayouts[] = {nullptr,  kLayout1, kLayout2, kLayout3, kLayout4,
                                    kLayout5, kLayout6, kLayout7, kLayout8};

constexpr float kMinus3dB = 0.70710678f;
constexpr float kMinus6dB = 0.5f;

}  // namespace

ChannelMix::ChannelMix(int channels) : channels_(0) {
    // A refused count leaves channels_ at 0, so the loop in to_stereo adds nothing and writes
    // zeros.
    if (channels < 1 || channels > kMaxChannels) return;
    channels_ = channels;
    if (channels == 1) {  // mono plays at full level on both sides
        left_[0] = right_[0] = 1.0f;
        return;
    }
    if (channels > 8) {
        for (int c = 0; c < channels; ++c) left_[c] = right_[c] = 1.0f / channels;
        return;
    }
    float left_sum = 0.0f;
    float right_sum = 0.0f;
    for (int c = 0; c < channels; ++c) {
        float l = 0.0f;
        float r = 0.0f;
        switch (kLayouts[channels][c]) {
            case kLeft:
                l = 1.0f;
                break;
            case kRight:
                r = 1.0f;
                break;
            case kCentre:
                l = r = kMinus3dB;
                break;
            case kSurroundLeft:
                l = kMinus3dB;
                break;
            case kSurroundRight:
                r = kMinus3dB;
                break;
            case kRearCentre:
                l = r = kMinus6dB;
                break;
            case kLfe:
                break;
        }
        left_[c] = l;
        right_[c] = r;
        left_sum += l;
        right_sum += r;
    }
    // Each side's gains sum to 1 after this. For six channels left_sum is 1 + 0.7071 + 0.7071 =
    // 2.4142, so front left becomes 0.414 and centre and left surround 0.293 each. Layouts 2 to 8
    // all contain a left and a right channel, so neither sum is 0.
    for (int c = 0; c < channels; ++c) {
        left_[c] /= left_sum;
        right_[c] /= right_sum;
    }
}

void ChannelMix::to_stereo(const float* const* planar, int frames, float* stereo) const {
    // The computed gains would be 1 and 0 here, so copying gives the same result without the
    // arithmetic.
    if (channels_ == 2) {  // the common case, exact
        for (int i = 0; i < frames; ++i) {
            stereo[2 * i] = planar[0][i];
            stereo[2 * i + 1] = planar[1][i];
        }
        return;
    }
    for (int i = 0; i < frames; ++i) {
        float l = 0.0f;
        float r = 0.0f;
        for (int c = 0; c < channels_; ++c) {
            l += planar[c][i] * left_[c];
            r += planar[c][i] * right_[c];
        }
        stereo[2 * i] = l;
        stereo[2 * i + 1] = r;
    }
}

// Only pointers move, not samples. The two arrays must be distinct: with three channels, vorbis[1]
// takes wave[2] before vorbis[2] reads wave[1].
void wave_to_vorbis_order(const float* const* wave, int channels, const float** vorbis) {
    // For each Vorbis position, the WAV channel that fills it.
    static constexpr int kFrom[9][8] = {
        {}, {0}, {0, 1}, {0, 2, 1}, {0, 1, 2, 3}, {0, 2, 1, 3, 4}, {0, 2, 1, 4, 5, 3},
        {0, 2, 1, 5, 6, 4, 3}, {0, 2, 1, 6, 7, 4, 5, 3}};
    for (int c = 0; c < channels; ++c) {
        vorbis[c] = channels <= 8 ? wave[kFrom[channels][c]] : wave[c];
    }
}

}  // namespace tessora
