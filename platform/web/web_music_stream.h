// The page's music as it arrives: Ogg Vorbis bytes fed in pieces, decoded as they come, kept as
// stereo and mono samples with the same spectrum DecodedMusic gives; used by the page's audio
// library and its check mode.
//
// The page fetches tess.ogg as a stream and hands each piece to feed() (through the functions of
// page_music_*, below, which its script calls). Pages go to libogg, packets to libvorbis as they
// complete (the samples equal libvorbisfile's: libvorbis itself trims the first and last blocks),
// every channel layout down to stereo (channel_mix.h), kept as a left and a right channel (which
// the page's script copies into Web Audio's buffers as they are) and as mono (L + R) / 2. The setup
// header is screened as VorbisDecoder screens a file's (vorbis_setup_check.h). Only the first
// logical stream is played; what follows its end is ignored. The music is kept at its own rate:
// the page has no rate converter (Web Audio converts for the device), so a caller that needs
// another rate refuses it.
//
// One object for the page's life (page_music()): the runs play the same samples, fetched once.
// Single-threaded: the page's script calls in between the module's passes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/spectrum_analyser.h"

namespace tessora {

class StreamedMusic {
  public:
    StreamedMusic();
    ~StreamedMusic();
    StreamedMusic(const StreamedMusic&) = delete;
    StreamedMusic& operator=(const StreamedMusic&) = delete;

    // Where the next `bytes` bytes of the file go (the caller copies them there, then calls
    // wrote()); null once the stream was refused or ended.
    char* buffer(int bytes);
    // Decodes what the `bytes` bytes written complete. False once the stream is refused (not Ogg
    // Vorbis, an unsafe setup header, a decoder that fails): nothing more is taken.
    bool wrote(int bytes);
    // No more bytes will come: `failed` when the fetch broke off (what decoded stays).
    void finish(bool failed);
    // Drops the streamed music for `frames` frames of the visitor's own, decoded by the browser
    // at `rate` Hz: the caller writes the left and right channels (left(), right()), then calls
    // own_written(), which makes the mono samples the spectrum is taken from.
    void own(std::int64_t frames, int rate);
    void own_written();
    bool is_own() const { return own_; }

    bool refused() const { return refused_; }
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    bool has_headers() const { return rate_ > 0; }
    // The stream's last packet was decoded (the file was not cut short).
    bool ended() const;
    int rate() const { return rate_; }  // Hz; 0 before the headers
    std::int64_t frames() const { return static_cast<std::int64_t>(mono_.size()); }
    const float* left() const { return left_.data(); }    // frames() samples
    const float* right() const { return right_.data(); }  // frames() samples
    float* left() { return left_.data(); }
    float* right() { return right_.data(); }

    // Spectrum (kSpectrumBins floats into out) of the kWindow mono samples that end at frame
    // `end` (exclusive); samples before the start and not yet decoded read as silence.
    void spectrum_ending_at(std::int64_t end, float* out);

  private:
    struct Codec;  // libogg's and libvorbis's states
    std::unique_ptr<Codec> codec_;
    bool refused_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool own_ = false;
    int rate_ = 0;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> mono_;
    SpectrumAnalyser analyser_;
};

// The page's music, made at the first call.
StreamedMusic& page_music();

}  // namespace tessora
