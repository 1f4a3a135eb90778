// A music file of any format read, decoded to stereo frames, with one diagnosis of what stops it
// or spoils it; used by MusicStream (the intro), DecodedMusic (the renderer) and the intro's note.
//
// open() checks the path without opening it (a pipe or a device is refused unread: the decoders
// seek, and opening a FIFO would wait for a writer), tells the format from the content
// (music_format.h), opens that format's decoder and decodes the first frames: a file whose
// headers decode but that holds no audio is refused, so both programs say the same of it. Each
// format's own tags and pictures (ID3v2, Vorbis comments, FLAC metadata) are skipped; playback
// starts at the first sample.
//
// The words: problem() (why nothing plays) and note() (what is wrong with a file that plays) are
// the rest of a sentence that starts with the file's name, e.g. "is a directory", "is text, not
// music this program reads (...)", "is cut short (damaged or incomplete): it plays up to the cut".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/format_decoder.h"
#include "audio/music_format.h"

namespace tessora {

class MusicDecoder final : public StereoSource {
  public:
    MusicDecoder();
    ~MusicDecoder() override;
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    // offset, length: the byte range of the music in the file (length 0: to its end).
    // `cancelled` is asked between steps of a long opening; once it says true, open() returns
    // false with problem() "". False also when nothing plays (problem() says why).
    bool open(const std::string& path, std::uint64_t offset = 0, std::uint64_t length = 0,
              bool (*cancelled)() = nullptr);
    void close();
    bool is_open() const { return decoder_ != nullptr; }

    MusicFormat format() const { return format_; }
    int channels() const { return decoder_ ? decoder_->channels() : 0; }
    int rate() const { return decoder_ ? decoder_->rate() : 0; }
    std::int64_t total_frames() const { return decoder_ ? decoder_->total_frames() : -1; }
    DecoderFindings findings() const { return decoder_ ? decoder_->findings() : DecoderFindings{}; }

    const std::string& problem() const { return problem_; }
    std::string note() const;

    bool rewind();
    int read_stereo(float* out, int max_frames, int* rate) override;

  private:
    std::unique_ptr<FormatDecoder> decoder_;
    MusicFormat format_ = MusicFormat::unknown;
    std::string problem_;
    std::vector<float> first_;  // the first frames, decoded by open(), given out first
    std::size_t first_given_ = 0;  // samples of first_ already given out
    int first_rate_ = 0;
    bool at_start_ = true;  // nothing read since open() or rewind()
};

// What stops `path` from being read as music before any decoding, as the rest of a sentence that
// starts with the file's name: "does not exist", "cannot be opened (REASON)", "is a directory",
// "is not a regular file (a pipe or a device cannot be decoded)"; "" when it is a regular file.
std::string music_file_problem(const std::string& path);

// MusicDecoder's problem() for `path`: "" when it plays (or when `cancelled` said true).
std::string why_music_gives_nothing(const std::string& path, bool (*cancelled)() = nullptr);

}  // namespace tessora
