// A whole music file decoded into memory, with the same spectrum the live intro fetches; used by
// the offline renderer and tests.
//
// load() decodes every frame of a file of any format read (MusicDecoder; stereo down-mix,
// channel_mix.h) at the file's own rate or at a
// rate given (the same rate converter as live playback, so load(path, 44100) yields exactly
// the samples the intro sends to a 44.1 kHz output). spectrum_at(t) analyses the kFftSize mono
// samples (L + R) / 2 that end at frame t * rate / 1000, the same window the live fetch takes
// when t milliseconds of music have been heard; before the start and after the end the samples
// are silence. A 2-minute 44.1 kHz file takes about 64 MB (stereo plus mono floats).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/music_format.h"
#include "audio/spectrum_analyser.h"

namespace tessora {

class DecodedMusic {
  public:
    // Decodes the file; rate: 0 for the file's own rate, else the rate (Hz) to convert to.
    // max_frames > 0 keeps only the first max_frames frames (at that rate) and stops decoding
    // there: a caller that needs a fixed span (the renderer: the run's 118 s) passes it, so that a
    // long or hostile file (ten hours of silence, a tiny file at a rate of 1 Hz) costs no more than
    // that span; 0 decodes the whole file, however long. False (and nothing loaded) when the file
    // does not open (problem() says why); a damaged file keeps what decoded (note() says what). Memory grows with what is decoded, never
    // with the length the file claims. `cancelled`, when given, is asked between chunks of 4096
    // frames: once it says true, decoding stops and load() returns false with nothing loaded
    // (the renderer passes its Ctrl-C flag).
    bool load(const char* path, int rate = 0, std::int64_t max_frames = 0,
              bool (*cancelled)() = nullptr);

    bool loaded() const { return rate_ > 0; }
    int rate() const { return rate_; }          // Hz of the samples below; 0 when not loaded
    int channels() const { return channels_; }  // of the file (before the down-mix)
    // the file ends inside the stream (DecoderFindings::cut_short)
    bool cut_short() const { return cut_short_; }
    MusicFormat format() const { return format_; }
    // MusicDecoder's words on the last file loaded: why it gave nothing, what is wrong with it.
    const std::string& problem() const { return problem_; }
    const std::string& note() const { return note_; }
    std::int64_t frames() const { return static_cast<std::int64_t>(mono_.size()); }
    double seconds() const { return rate_ > 0 ? static_cast<double>(frames()) / rate_ : 0.0; }
    const std::vector<float>& stereo() const { return stereo_; }  // interleaved L R, 2 * frames()
    const std::vector<float>& mono() const { return mono_; }      // (L + R) / 2, frames()

    // Spectrum (kSpectrumBins floats into out) at elapsed_ms of playback: the window ends at frame
    // elapsed_ms * rate / 1000 (rounded down). All zeros when nothing is loaded. Allocates nothing.
    void spectrum_at(std::int64_t elapsed_ms, float* out);
    // The same for a window ending at frame end (exclusive).
    void spectrum_ending_at(std::int64_t end, float* out);

  private:
    int rate_ = 0;
    int channels_ = 0;
    bool cut_short_ = false;
    MusicFormat format_ = MusicFormat::unknown;
    std::string problem_;
    std::string note_;
    std::vector<float> stereo_;
    std::vector<float> mono_;
    SpectrumAnalyser analyser_;
};

}  // namespace tessora
