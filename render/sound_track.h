// The sound track of a video capture as the bytes ffmpeg reads: the music's samples, then silence;
// used by the video output on every system.
//
// The music is interleaved stereo float samples at kCaptureAudioRate (DecodedMusic::stereo,
// borrowed). A track of `total` stereo frames holds the music's first frames and silence after
// its end, in the sample format of the video's container (ffmpeg_command.h):
//   f32:        the samples as they are, IEEE float32 in the machine's byte order (AAC, Opus)
//   s24_in_s32: each sample rounded to the nearest of the 2^24 steps of 24-bit audio (clamped
//               to -1 .. 1, as a 16-bit sound card clamps), as a 32-bit integer in the machine's
//               byte order whose low 8 bits are zero. FLAC keeps integers, 24 bits at most: this
//               is the one rounding of the lossless capture, 144 dB below full scale, and
//               decoding the FLAC gives these integers back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessora {

enum class SampleFormat { f32, s24_in_s32 };

inline constexpr std::size_t kSoundTrackFrameBytes = 8;  // one stereo frame in either format

// One float sample as a 24-bit value in the top 24 bits of an int32: round(clamp(x) * 2^23),
// clamped to -2^23 .. 2^23 - 1, shifted left by 8. NaN gives 0.
std::int32_t to_24_bit_sample(float sample);

// Writes stereo frames first .. first + count - 1 of the track (frames past the music's end are
// silence) into `out`, replacing its contents: count * kSoundTrackFrameBytes bytes.
void sound_track_chunk(SampleFormat format, const std::vector<float>& music, std::int64_t first,
                       std::int64_t count, std::string& out);

}  // namespace tessora
