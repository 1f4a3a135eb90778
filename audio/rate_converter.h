// Sample-rate converter from a StereoSource to a fixed output rate, over libsamplerate; used by
// MusicStream and DecodedMusic.
//
// When the source's rate equals the output rate the frames pass through bit for bit (the intro's
// own tess.ogg is at 44.1 kHz, so its samples are exact on every system). Other rates go through
// libsamplerate's band-limited sinc interpolator at its medium setting (SRC_SINC_MEDIUM_QUALITY:
// linear phase, pass band to 90 % of the lower Nyquist frequency, about 120 dB of rejection, as
// much as a 20-bit converter gives; output frame j at source time j * in_rate / out_rate with no
// delay), single-threaded. Its best setting rejects some 30 dB more but costs eight times the
// time (a quarter of a core while a 48 kHz file plays), for aliases already below anything a
// 16-bit file carries. libsamplerate is plain C with no code chosen at run time, so with the
// build's strict floating point the converted samples are the same on every target. What it leaves
// of content above the output's Nyquist frequency is measured in tests/audio/conversion_test.cpp.
// A rate change inside the source (a chained file) drains the converter of the old rate, then
// follows the new one.
//
// Limitation, plainly: a change of rate allocates a new converter on the calling thread.
#pragma once

#include <vector>

#include "audio/stereo_source.h"

struct SRC_STATE_tag;  // libsamplerate's converter state

namespace tessora {

class RateConverter {
  public:
    // out_rate: output rate in Hz, > 0. Allocates its source buffer here.
    explicit RateConverter(int out_rate);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    // Forgets every source frame (after the source was opened or rewound). `expected_rate`, the
    // source's rate when known (Hz, 0 if not), makes the converter now, so that produce()
    // allocates nothing unless the rate changes.
    void reset(int expected_rate = 0);

    // Writes up to `frames` interleaved stereo output frames into out, pulling from source as
    // needed. Returns the number written; fewer than `frames` only when the source has ended.
    int produce(StereoSource& source, float* out, int frames);

    bool ended() const { return ended_; }

  private:
    bool prepare(int in_rate);  // makes (or clears) the converter for in_rate; false on failure
    void drop();

    static constexpr int kCapacity = 4096;  // source frames held at most
    int out_rate_;                          // Hz
    int in_rate_ = 0;                       // Hz of the frames being converted; 0 before the first
    SRC_STATE_tag* state_ = nullptr;        // owned; null while passing through
    double ratio_ = 1.0;                    // out_rate_ / in_rate_ while converting
    std::vector<float> buf_;                // kCapacity interleaved stereo source frames
    int len_ = 0;                           // valid frames in buf_
    int pos_ = 0;                           // frames of buf_ already handed on
    int next_rate_ = 0;  // rate of the frames in buf_ when it differs from in_rate_ (draining)
    bool source_ended_ = false;  // the source returned 0
    bool ended_ = false;         // and everything it gave has been written out
};

}  // namespace tessora
