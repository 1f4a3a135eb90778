// Ogg Vorbis file decoder (libvorbisfile) delivering stereo frames; one of MusicDecoder's formats.
//
// Opens a file, or a byte range inside it, and decodes it link by link, mixing any channel
// layout down to stereo (channel_mix.h). Damage is survived, never fatal: a gap in the data is
// skipped, a file cut short plays what decodes and then ends; a file that is missing, empty or
// not Ogg Vorbis does not open. A chained file may change rate between links: every
// read_stereo() call returns frames of one rate and says which.
//
// Opening reads the file once from start to end with libogg (linear in its size, asking
// `cancelled` between 64 KiB chunks) to find where its Ogg data ends and what is damaged; the
// scan stops kOggPageSearchBytes past the last whole page, and what lies beyond is left out of
// the decoder's view. libvorbisfile alone, given a long tail of other bytes, takes time growing
// with the square of the tail (its search for the last page restarts for every chunk it steps
// back): a minute for 64 MiB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/format_decoder.h"

namespace tessora {

// How far the first Ogg page is looked for: a file that shows none in its first MiB is not Ogg,
// however long it is (libvorbisfile alone would search all of it: seconds for gigabytes). Also
// how far past the last whole page the opening scan goes.
inline constexpr std::uint64_t kOggPageSearchBytes = std::uint64_t{1} << 20;

// Whether a whole Ogg page (its checksum holding) starts within the first kOggPageSearchBytes of
// bytes [begin, end) of `file`, which it reads from `begin` on (reading at most one largest page
// more). When it does and `first_body` is given, that page's body is copied into it (its first
// packet's start names the codec). Used by VorbisDecoder::open and by the format's recognition
// (music_format.h).
bool shows_ogg_page(std::FILE* file, std::uint64_t begin, std::uint64_t end,
                    std::vector<unsigned char>* first_body = nullptr);

// What one pass over the Ogg pages of bytes [begin, end) of a file says (libogg checks each page's
// CRC). The pass stops kOggPageSearchBytes past the last whole page (or before the first one),
// and asks `cancelled` (when given) before each 64 KiB it reads. Used by the Ogg decoders.
struct OggScan {
    bool cancelled = false;
    bool is_ogg = false;                // a whole page was found
    std::uint64_t data_end = 0;         // where a decoder's view should end (from begin)
    std::int64_t skipped_bytes = 0;     // between whole pages, and past data_end
    std::int64_t unfinished_bytes = 0;  // of a page cut off by the end of the file
    bool ends_with_eos = false;         // the last whole page closes its stream
    std::uint64_t bytes_read = 0;       // what the pass read
};
OggScan scan_ogg(std::FILE* file, std::uint64_t begin, std::uint64_t end, bool (*cancelled)());

class VorbisDecoder final : public FormatDecoder {
  public:
    VorbisDecoder();
    ~VorbisDecoder() override;
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // path: a file name (copied); offset: first byte of the stream in the file; length: its byte
    // count, 0 for "to the end of the file". False (and nothing open) when the file cannot be read,
    // cannot seek (a pipe, a device), shows no Ogg page (shows_ogg_page), holds no decodable Ogg
    // Vorbis headers, or `cancelled` said true. Closes what was open before.
    bool open(const char* path, std::uint64_t offset = 0, std::uint64_t length = 0,
              bool (*cancelled)() = nullptr);
    void close();
    bool is_open() const { return state_ != nullptr; }

    // channels() and rate(): of the first link (0 when closed).
    std::int64_t total_frames() const override;  // of all links as the file claims them; -1 unknown
    // True when the file ends without its stream's last page: the end of the data is inside a page,
    // or the last page is not marked as the stream's end. What comes before the cut still plays.
    bool cut_short() const;
    // cut_short(), and the bytes between whole pages (with those past the end of the Ogg data).
    DecoderFindings findings() const override;

    // Back to the first frame. False when the file cannot seek; the decoder then stays where it
    // was.
    bool rewind() override;

    int read_stereo(float* out, int max_frames, int* rate) override;

  private:
    struct State;
    std::unique_ptr<State> state_;  // libvorbisfile handle and the open file; null when closed
};

}  // namespace tessora
