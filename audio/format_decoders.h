// The decoders of the formats other than Ogg Vorbis, each over a library made for it; used by
// open_format_decoder (format_decoders.cpp). Each opens bytes [begin, end) of `path` and returns
// null when they do not open as its format.
//   FLAC:     libFLAC; samples of B bits read as integer / 2^(B-1), so 16- and 24-bit audio
//             arrives exact in float.
//   Ogg Opus: opusfile (libopus), always 48 kHz; the same bounded scan for the end of the Ogg
//             data as Ogg Vorbis (vorbis_decoder.h), so a long tail costs no more.
//   MP3:      libmpg123 with 32-bit float output and one synthesis routine on every system
//             (mp3_decoder.cpp says which), so that its samples are the same bytes everywhere.
//   WAV:      libsndfile (16-, 24-, 32-bit integer, 32- and 64-bit float PCM), read as float
//             with integer / 2^(B-1), as FLAC.
// Channels: FLAC and WAV in their order (wave_to_vorbis_order), Opus in Vorbis order, then the
// down-mix of channel_mix.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/format_decoder.h"

namespace tessora {

std::unique_ptr<FormatDecoder> open_flac(const std::string& path, std::uint64_t begin,
                                         std::uint64_t end);
std::unique_ptr<FormatDecoder> open_opus(const std::string& path, std::uint64_t begin,
                                         std::uint64_t end, bool (*cancelled)());
std::unique_ptr<FormatDecoder> open_mp3(const std::string& path, std::uint64_t begin,
                                        std::uint64_t end);
std::unique_ptr<FormatDecoder> open_wav(const std::string& path, std::uint64_t begin,
                                        std::uint64_t end);

}  // namespace tessora
