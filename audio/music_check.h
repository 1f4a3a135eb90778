// Why a music file cannot be used, in words: what the page structure of a file says (read with
// libogg) and a reason for a file that gives no music; used by tessora-render's music and by the
// intro's note when its music cannot be played.
#pragma once

#include <cstdint>
#include <string>

namespace tessora {

// What the page structure of a file says, read with libogg (pages are checked by their CRC).
struct OggCheck {
    bool readable = false;              // the file could be opened and read
    std::int64_t bytes = 0;             // its length
    bool is_ogg = false;                // at least one whole page was found
    std::string first_codec;            // of the first stream: "Vorbis", "Opus", "FLAC", "Speex",
                                        // "Theora", or "" when its first packet is not recognised
    std::int64_t skipped_bytes = 0;     // bytes between whole pages (damage or foreign data)
    std::int64_t unfinished_bytes = 0;  // bytes of a page cut off by the end of the file
    bool ends_with_eos = false;         // the last whole page closes its stream
};

// Reads the whole file, but gives up where the decoder does: no page in the first
// kOggPageSearchBytes (vorbis_decoder.h) means not Ogg.
OggCheck check_ogg_file(const std::string& path);

// What stops `path` from being read as music before any decoding, as the rest of a sentence that
// starts with the file's name: "does not exist", "cannot be opened (REASON)", "is a directory",
// "is not a regular file (a pipe or a device cannot be decoded)"; "" when it is a regular file.
// A pipe or a device is refused unread, since the decoder must seek.
std::string music_file_problem(const std::string& path);

// Why a regular file that `check` describes gave no music, in the same form: "is empty", "is not
// an Ogg Vorbis file", "holds Opus, not Vorbis (re-encode it as Ogg Vorbis)", ...
std::string undecodable_music_reason(const OggCheck& check);

// music_file_problem, else undecodable_music_reason of the file: for a file that gave no music.
std::string why_music_gives_nothing(const std::string& path);

}  // namespace tessora
