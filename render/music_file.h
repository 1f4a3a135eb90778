// The renderer's music: decoded in full, with one line on what of the file could not be used; used
// by tessora-render.
//
// Whatever the file, the run goes on: a file that is missing, empty, a directory, or none of
// the formats read (FLAC, MP3, Ogg Opus, Ogg Vorbis, WAV) gives no music (silence); a file cut
// short gives the part that decodes, then silence; a file with damaged pages gives what decodes
// around the damage. The decoding and the words are the intro's own (DecodedMusic at 44100 Hz,
// MusicDecoder's problem() and note()), so the spectrum and the sound track are what the live
// intro would play and analyse from that file, and both programs say the same of it.
#pragma once

#include <cstdint>
#include <string>

#include "audio/decoded_music.h"

namespace tessora {

// Decodes `path` into `music` (stereo at 44100 Hz), at most `max_frames` frames of it (> 0: the
// span the run can use, so that an endless or hostile file costs no more than the run; 0: all).
// Only a regular file is read: a pipe or a device (an endless input, a FIFO that never closes) is
// refused at once, since the decoders seek; what the file holds is told from its first bytes.
// An interrupt (interrupt_flag.h) stops the opening or the decoding and returns "": the
// caller looks at the flag.
// Returns "" when the file was usable as a whole, else one line (no program name, no newline)
// saying what could not be used and what the run does instead; when nothing decodes, the line
// ends with kWithoutMusic and `music` is left unloaded.
inline constexpr const char* kWithoutMusic = ": rendering without music";
std::string load_music(const std::string& path, DecodedMusic& music, std::int64_t max_frames = 0);

}  // namespace tessora
