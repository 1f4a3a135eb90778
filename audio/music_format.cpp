// Which kind of music a file holds (see music_format.h).
#include "audio/music_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "audio/vorbis_decoder.h"
#include "port/file_names.h"

namespace tessora {
namespace {

// How much of the start is looked at for signatures, MPEG frames and text.
constexpr std::size_t kHeadBytes = 8192;
// ID3v2 tags followed one by one before the audio (a file may hold several).
constexpr int kMaxId3Tags = 8;

std::vector<unsigned char> read_at(std::FILE* file, std::uint64_t at, std::uint64_t end,
                                   std::size_t most) {
    std::vector<unsigned char> bytes;
    if (at >= end || !platform::seek_file(file, at)) return bytes;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end - at, most)));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

bool starts_with(const std::vector<unsigned char>& b, std::size_t at, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

// The byte length of the ID3v2 tag at the start of `b` (header, body, footer); 0 when none.
std::uint64_t id3v2_length(const std::vector<unsigned char>& b) {
    if (!starts_with(b, 0, "ID3") || b.size() < 10 || b[3] == 0xFF || b[4] == 0xFF) return 0;
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if ((b[i] & 0x80) != 0) return 0;  // not a sync-safe integer: not a tag
        size = (size << 7) | b[i];
    }
    const bool footer = (b[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

// The byte length of the MPEG audio frame whose header starts at p (layers I-III, MPEG 1, 2,
// 2.5); 0 when no valid header starts there. Free-format frames (bitrate index 0) count as
// invalid: their length cannot be told from the header.
std::size_t mpeg_frame_length(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const int layer = (p[1] >> 1) & 3;    // 0: reserved (AAC's ADTS), 1: III, 2: II, 3: I
    const int bitrate_index = p[2] >> 4;
    const int rate_index = (p[2] >> 2) & 3;
    if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 ||
        rate_index == 3)
        return 0;
    static constexpr std::array<std::array<int, 15>, 5> kKbit = {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2, II/III
    }};
    static constexpr std::array<int, 3> kRates = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const long bitrate = 1000L * kKbit[static_cast<std::size_t>(table)]
                                      [static_cast<std::size_t>(bitrate_index)];
    const long rate = kRates[static_cast<std::size_t>(rate_index)] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    const long padding = (p[2] >> 1) & 1;
    if (layer == 3) return static_cast<std::size_t>((12 * bitrate / rate + padding) * 4);
    const long per = (layer == 1 && !mpeg1) ? 72 : 144;
    return static_cast<std::size_t>(per * bitrate / rate + padding);
}

// Whether MPEG audio starts within the first bytes of `b`: a frame header followed by another
// right after the frame (or by the end of the file).
bool shows_mpeg_audio(const std::vector<unsigned char>& b, bool whole_file) {
    const std::size_t search = std::min<std::size_t>(b.size(), 4096);
    for (std::size_t p = 0; p + 4 <= search; ++p) {
        const std::size_t length = mpeg_frame_length(b.data() + p);
        if (length == 0) continue;
        const std::size_t next = p + length;
        if (next == b.size() && whole_file) return true;
        if (next + 4 <= b.size() && mpeg_frame_length(b.data() + next) != 0) return true;
    }
    return false;
}

bool looks_like_text(const std::vector<unsigned char>& b) {
    const std::size_t n = std::min<std::size_t>(b.size(), 512);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = b[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
        if (c == 0x7F) return false;
    }
    return n > 0;
}

// The codec a stream's first packet announces.
std::string codec_of(const unsigned char* packet, long size) {
    const auto starts = [&](const char* magic, long length) {
        return size >= length && std::memcmp(packet, magic, static_cast<std::size_t>(length)) == 0;
    };
    if (starts("\x01vorbis", 7)) return "Vorbis";
    if (starts("OpusHead", 8)) return "Opus";
    if (starts("\x7f" "FLAC", 5)) return "FLAC";
    if (starts("Speex   ", 8)) return "Speex";
    if (starts("\x80theora", 7)) return "Theora";
    return "";
}

// What a file that is none of the formats read holds, from its first bytes.
std::string name_other_data(const std::vector<unsigned char>& b) {
    struct Signature {
        std::size_t at;
        const char* magic;
        const char* name;
    };
    static const Signature kSignatures[] = {
        {8, "M4A ", "AAC audio in an MP4 (M4A) file"},
        {8, "M4B ", "AAC audio in an MP4 (M4B) file"},
        {8, "qt  ", "a QuickTime movie"},
        {4, "ftyp", "an MP4 file (AAC audio or a video)"},
        {0, "\x1a\x45\xdf\xa3", "a Matroska or WebM file"},
        {8, "AVI ", "an AVI video"},
        {8, "AIFF", "AIFF audio"},
        {8, "AIFC", "AIFF audio"},
        {0, "RIFF", "a RIFF file that is not WAV"},
        {0, "\x30\x26\xb2\x75", "a Windows Media (ASF) file"},
        {0, "caff", "Core Audio (CAF) audio"},
        {0, "MThd", "a MIDI file"},
        {0, "wvpk", "WavPack audio"},
        {0, "MAC ", "Monkey's Audio"},
        {0, "#!AMR", "AMR audio"},
        {0, "\x89PNG", "a PNG picture"},
        {0, "\xff\xd8\xff", "a JPEG picture"},
        {0, "GIF8", "a GIF picture"},
        {0, "%PDF", "a PDF document"},
        {0, "PK\x03\x04", "a ZIP archive"},
        {0, "\x7f" "ELF", "a program"},
        {0, "MZ", "a program"},
    };
    for (const Signature& s : kSignatures) {
        if (starts_with(b, s.at, s.magic)) return s.name;
    }
    if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0) return "raw AAC audio (ADTS)";
    if (looks_like_text(b)) return "text";
    return "data of an unknown kind";
}

}  // namespace

const char* music_format_name(MusicFormat format) {
    switch (format) {
        case MusicFormat::vorbis: return "Ogg Vorbis";
        case MusicFormat::opus: return "Ogg Opus";
        case MusicFormat::flac: return "FLAC";
        case MusicFormat::mp3: return "MP3";
        case MusicFormat::wav: return "WAV";
        case MusicFormat::unknown: break;
    }
    return "";
}

MusicKind identify_music(std::FILE* file, std::uint64_t begin, std::uint64_t end) {
    MusicKind kind;
    std::uint64_t at = begin;
    std::vector<unsigned char> head = read_at(file, at, end, kHeadBytes);
    for (int tags = 0; tags < kMaxId3Tags; ++tags) {
        const std::uint64_t tag = id3v2_length(head);
        if (tag == 0 || tag >= end - at) break;
        at += tag;
        head = read_at(file, at, end, kHeadBytes);
    }
    kind.audio_begin = at;
    const bool whole = at + head.size() == end;
    if (starts_with(head, 0, "fLaC")) {
        kind.format = MusicFormat::flac;
    } else if ((starts_with(head, 0, "RIFF") || starts_with(head, 0, "RF64")) &&
               starts_with(head, 8, "WAVE")) {
        kind.format = MusicFormat::wav;
    } else if (shows_mpeg_audio(head, whole)) {
        kind.format = MusicFormat::mp3;
    }
    if (kind.format != MusicFormat::unknown) return kind;
    kind.audio_begin = begin;
    std::vector<unsigned char> first_body;
    if (shows_ogg_page(file, begin, end, &first_body)) {
        const std::string codec =
            codec_of(first_body.data(), static_cast<long>(first_body.size()));
        if (codec == "Vorbis") {
            kind.format = MusicFormat::vorbis;
        } else if (codec == "Opus") {
            kind.format = MusicFormat::opus;
        } else if (codec.empty()) {
            kind.found = "an Ogg stream of an unknown kind";
        } else {
            kind.found = codec + " in an Ogg file";
        }
        return kind;
    }
    kind.found = name_other_data(head);
    return kind;
}

}  // namespace tessora
