// Which kind of music a file holds, told from its first bytes (never from its name); used by
// MusicDecoder to pick a decoder and to name what it refuses.
//
// Read: Ogg Vorbis, Ogg Opus, FLAC (native), MP3 (MPEG-1/2/2.5 layer III, also layers I and II,
// which the same decoder reads) and WAV (RIFF/WAVE or RF64). An ID3v2 tag before FLAC or MPEG
// audio is skipped, whatever its size (cover pictures). An Ogg page is looked for in the first
// kOggPageSearchBytes by the search the Vorbis decoder opens with (shows_ogg_page), so both take
// the same files for Ogg; MPEG audio needs two frame headers in a row (or one frame that ends the
// file), so a stray 0xFFE sync word in other data is not taken for MP3. Everything else is named
// for the refusal: AAC (in MP4 or ADTS), Matroska/WebM, AVI, AIFF, Ogg with another codec,
// pictures, text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tessora {

enum class MusicFormat { unknown, vorbis, opus, flac, mp3, wav };

// "Ogg Vorbis", "Ogg Opus", "FLAC", "MP3", "WAV"; "" for unknown.
const char* music_format_name(MusicFormat format);

// The formats read, for the refusal and the help: "FLAC, MP3, Ogg Opus, Ogg Vorbis and WAV".
inline constexpr const char* kMusicFormatsRead = "FLAC, MP3, Ogg Opus, Ogg Vorbis and WAV";

struct MusicKind {
    MusicFormat format = MusicFormat::unknown;
    std::uint64_t audio_begin = 0;  // where the format's own data starts (after an ID3v2 tag)
    std::string found;              // for unknown: what the bytes are, e.g. "AAC audio in an MP4
                                    // file", "text", "data of an unknown kind"
};

// Looks at bytes [begin, end) of `file` (seeking it; reads a few KiB, or up to
// kOggPageSearchBytes when nothing else matches). end > begin.
MusicKind identify_music(std::FILE* file, std::uint64_t begin, std::uint64_t end);

}  // namespace tessora
