// What each format's decoder offers MusicDecoder (music_decoder.h), and the byte window of a file
// they all read through.
//
// A decoder reads bytes [begin, end) of a file it opened itself (the AudioLibrary's offset and
// length), delivers stereo frames (channel_mix.h does the down-mix, in the format's own channel
// order) and can go back to its first frame. Opening may be long for a large file: `cancelled`,
// when given, is asked between steps, and a true answer makes open() fail at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/music_format.h"
#include "audio/stereo_source.h"

namespace tessora {

// What an open decoder found that makes the file less than whole (said once, by both programs).
struct DecoderFindings {
    bool cut_short = false;         // the data ends before the stream does
    std::int64_t skipped_bytes = 0;  // bytes between whole pages (damage or foreign data)
};

class FormatDecoder : public StereoSource {
  public:
    int channels() const { return channels_; }  // of the first stream, >= 1
    int rate() const { return rate_; }          // of the first stream, Hz
    // Frames the file claims (at rate()); -1 when unknown. Only a hint: decoding tells the truth.
    virtual std::int64_t total_frames() const = 0;
    virtual DecoderFindings findings() const { return {}; }
    // Back to the first frame; false when that fails (the decoder stays where it was).
    virtual bool rewind() = 0;

  protected:
    int channels_ = 0;
    int rate_ = 0;
};

// A read-only window [begin, end) onto an open file, with the position the decoder reads from.
struct FileView {
    std::FILE* file = nullptr;  // owned: closed by the destructor
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t pos = 0;  // relative to begin
    // Asked before each read when given: once it says true, reads give nothing, so that a
    // library's long opening (libvorbisfile's search of a chained file) ends at its next read.
    bool (*cancelled)() = nullptr;

    FileView() = default;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;
    ~FileView();

    // Opens `path` and takes bytes [offset, offset + length) of it (length 0: to the end); false
    // when the file cannot be opened or sought, or offset is past its end.
    bool open(const std::string& path, std::uint64_t offset, std::uint64_t length);
    std::uint64_t size() const { return end - begin; }
    // Up to `bytes` bytes from pos on; the count read.
    std::size_t read(void* into, std::size_t bytes);
    // whence: SEEK_SET, SEEK_CUR, SEEK_END; false (pos unchanged) outside [0, size()].
    bool seek(std::int64_t offset, int whence);
};

// The decoder of `format` over bytes [begin, end) of `path` (begin: where the format's data
// starts, after any tag); null when the file does not open as that format. Defined by the build:
// every format on the desktop, Ogg Vorbis alone in the page's module.
std::unique_ptr<FormatDecoder> open_format_decoder(MusicFormat format, const std::string& path,
                                                   std::uint64_t begin, std::uint64_t end,
                                                   bool (*cancelled)());

}  // namespace tessora
