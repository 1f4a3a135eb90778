// Where tessora-render's per-pass spectrum comes from: silence, a file, or the music.
//
// The renderer owns one source and calls fetch once per pass, before the frame pass, with the
// intro's 1024-bin spectrum buffer (owned by the renderer). A source that fails reports one line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tessora {

class DecodedMusic;

class SpectrumSource {
  public:
    virtual ~SpectrumSource() = default;

    // Fills (or leaves) spectrum[0 .. 1023] for pass `pass` at `elapsed_ms`. Returns false with
    // `error` set when the source cannot deliver (the run then fails).
    virtual bool fetch(std::int64_t pass, std::int32_t elapsed_ms, float* spectrum,
                       std::string& error) = 0;
};

// The spectrum stays as the caller's buffer holds it: all zero for the intro's buffers.
class SilentSpectrum final : public SpectrumSource {
  public:
    bool fetch(std::int64_t pass, std::int32_t elapsed_ms, float* spectrum,
               std::string& error) override;
};

// 1024 little-endian IEEE float32 values per pass, read in order; bins beyond the end of the
// file are 0 (a short last block is padded with zeros, and every later pass is all zero).
// A file whose length is not a multiple of 4 bytes is rejected: it holds a fragment of a value,
// which is taken as a sign of a damaged or wrong file rather than guessed at.
class FileSpectrum final : public SpectrumSource {
  public:
    ~FileSpectrum() override;

    // Opens `path`; checks a regular file's length up front. Returns null with `error` set.
    static std::unique_ptr<FileSpectrum> open(const std::string& path, std::string& error);

    bool fetch(std::int64_t pass, std::int32_t elapsed_ms, float* spectrum,
               std::string& error) override;

  private:
    FileSpectrum(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

    std::FILE* file_;   // owned; null once the end has been reached
    std::string path_;  // for messages
};

// The music's spectrum at each pass's elapsed time: the analysis the live intro fetches after
// elapsed_ms of playback (DecodedMusic::spectrum_at), so an offline render shows what the intro
// shows at that frame rate. Music that did not load gives all zeros, as the intro's failed
// fetches leave them. Allocates nothing per fetch.
class MusicSpectrum final : public SpectrumSource {
  public:
    explicit MusicSpectrum(DecodedMusic& music) : music_(music) {}  // borrowed for the run
    bool fetch(std::int64_t pass, std::int32_t elapsed_ms, float* spectrum,
               std::string& error) override;

  private:
    DecodedMusic& music_;
};

}  // namespace tessora
