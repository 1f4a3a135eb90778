// The hostile music files of the reliability tests: what sits in the working directory as tess.ogg,
// and whether the intro can use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessora::testing {

// One tess.ogg the intro may meet. `make` writes it at `path` (or leaves nothing there).
struct MusicCase {
    const char* name;
    bool usable;        // the audio library opens it and plays what it holds
    bool says;          // the run says one line about it (it cannot be used, or only in part)
    bool tone;          // what plays holds a 495 Hz tone (spectrum bin 23) at amplitude 0.5
    bool needs_ffmpeg;  // made with the ffmpeg program
    void (*make)(const std::string& path);
};

// Every case: missing, empty, cut in the middle, not Ogg, Opus and FLAC inside Ogg, FLAC, MP3 and
// WAV (all named tess.ogg: the format is told by the content), mono, 8 kHz, 96 kHz, six channels,
// ten hours of silence.
const std::vector<MusicCase>& music_cases();

// Spectrum bin of the cases' tone (495.2 Hz, the centre of bin 23 at 44.1 kHz).
inline constexpr int kToneBin = 23;

// An Ogg Vorbis file of `frames` frames of digital silence (mono, 8 kHz), made in milliseconds
// whatever its length: a few seconds are encoded, then one steady page of silent packets is
// repeated with its granule position, sequence number and checksum rewritten, and the last page
// is marked as the end of the stream. Decoders see an ordinary, complete file.
void write_long_silence(const std::string& path, std::int64_t frames);

// Sets the granule position of the last page of an Ogg file (checksum rewritten): the length a
// damaged or hostile file claims.
void claim_length(const std::string& path, std::int64_t granule);

// True when the ffmpeg program can be run.
bool have_ffmpeg();

}  // namespace tessora::testing
