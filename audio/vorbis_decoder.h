// Ogg Vorbis file decoder (libvorbisfile) delivering stereo frames; used by MusicStream (live) and
// DecodedMusic (offline).
//
// Opens a file, or a byte range inside it, and decodes it link by link, mixing any channel
// layout down to stereo (channel_mix.h). Damage is survived, never fatal: a gap in the data is
// skipped, a file cut short plays what decodes and then ends; a file that is missing, empty or
// not Ogg Vorbis does not open. A chained file may change rate between links: every
// read_stereo() call returns frames of one rate and says which.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "audio/stereo_source.h"

namespace tessora {

// How far the first Ogg page is looked for: a file that shows none in its first MiB is not Ogg,
// however long it is (libvorbisfile alone would search all of it: seconds for gigabytes).
inline constexpr std::uint64_t kOggPageSearchBytes = std::uint64_t{1} << 20;

// Whether a whole Ogg page (its checksum holding) starts within the first kOggPageSearchBytes of
// bytes [begin, end) of `file`, which it reads from `begin` on (reading at most one largest page
// more). Used by VorbisDecoder::open.
bool shows_ogg_page(std::FILE* file, std::uint64_t begin, std::uint64_t end);

class VorbisDecoder final : public StereoSource {
  public:
    VorbisDecoder();
    ~VorbisDecoder() override;
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // path: a file name (copied); offset: first byte of the stream in the file; length: its byte
    // count, 0 for "to the end of the file". False (and nothing open) when the file cannot be read,
    // cannot seek (a pipe, a device), shows no Ogg page (shows_ogg_page), or holds
    // no decodable Ogg Vorbis headers. Closes what was open before.
    bool open(const char* path, std::uint64_t offset = 0, std::uint64_t length = 0);
    void close();
    bool is_open() const { return state_ != nullptr; }

    int channels() const;               // of the first link, 1..255; 0 when closed
    int rate() const;                   // of the first link, Hz; 0 when closed
    std::int64_t total_frames() const;  // frames of all links as the file claims them; -1 unknown
    // True when the file ends without its stream's last page: the end of the data is inside a page,
    // or the last page is not marked as the stream's end. What comes before the cut still plays.
    bool cut_short() const;

    // Back to the first frame. False when the file cannot seek; the decoder then stays where it
    // was.
    bool rewind();

    int read_stereo(float* out, int max_frames, int* rate) override;

  private:
    struct State;
    std::unique_ptr<State> state_;  // libvorbisfile handle and the open file; null when closed
};

}  // namespace tessora
