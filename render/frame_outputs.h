// Where tessora-render's frames go: a raw word stream or numbered PNG files.
//
// The renderer owns its outputs. For each pass it calls write with the frame after the title step
// (640 x 480 words, borrowed for the call). After the last pass it calls finish on every output,
// which completes each under its temporary names, and only when all have finished, commit on
// every output, which renames each into place: a run that fails anywhere, the last output's
// finish included, calls abandon instead, which removes what this run wrote and leaves every
// earlier file of the user as it was. When the run is interrupted (Ctrl-C) it calls interrupt:
// an output whose parts stand on their own (PNG files) keeps what is complete, the others
// abandon.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tessora {

class FrameOutput {
  public:
    virtual ~FrameOutput() = default;
    virtual bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) = 0;
    virtual bool finish(std::string& error) = 0;
    virtual bool commit(std::string& error) = 0;
    virtual void abandon() = 0;
    virtual void interrupt() { abandon(); }
};

// Each frame appended as 307200 little-endian uint32 words, the whole word (top byte included).
// A regular file is written under a temporary name in the same directory and renamed over `path`
// by commit; "-" writes to standard output, and other non-regular paths (a pipe, /dev/null) are
// written in place.
class RawOutput final : public FrameOutput {
  public:
    ~RawOutput() override;
    static std::unique_ptr<RawOutput> open(const std::string& path, std::string& error);

    bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) override;
    bool finish(std::string& error) override;
    bool commit(std::string& error) override;
    void abandon() override;

  private:
    RawOutput() = default;

    std::FILE* file_ = nullptr;  // owned unless it is stdout
    bool to_stdout_ = false;
    std::string path_;                  // the final name
    std::string temp_path_;             // "" when written in place
    std::vector<unsigned char> bytes_;  // one frame, little-endian
};

// Passes 0, every, 2 * every, ... as 640 x 480 RGB PNG files dir/frame-NNNNNN.png (the pass
// number, at least six digits); a word 0xAARRGGBB gives the colour RR GG BB, the top byte is
// not colour. The directory is made when missing (its parent must exist: output_checks.h).
// Each file is written complete under a temporary name, frame-NNNNNN.png.partial-PID, and
// renamed to its own name by commit, so an earlier frame of that name stays until the run has
// succeeded; interrupt renames the complete ones into place and removes only an unfinished one,
// abandon removes them all (and the directory, when this run made it and it is empty).
class PngOutput final : public FrameOutput {
  public:
    ~PngOutput() override;
    static std::unique_ptr<PngOutput> open(const std::string& dir, std::int64_t every,
                                           std::string& error);

    bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) override;
    bool finish(std::string& error) override;
    bool commit(std::string& error) override;
    void abandon() override;
    void interrupt() override;

    static std::string file_name(std::int64_t pass);  // "frame-000042.png"

  private:
    PngOutput(std::string dir, std::int64_t every) : dir_(std::move(dir)), every_(every) {}

    std::string dir_;
    std::int64_t every_;
    bool made_dir_ = false;              // this run made dir_
    std::vector<std::string> written_;  // complete files of this run under their temporary names
    std::string in_progress_;           // the file being written, "" between writes
    std::vector<std::uint8_t> rgb_;     // one frame as RGB bytes
};

// The temporary name an output of this process writes `path` under until commit.
std::string staged_path(const std::string& path);

}  // namespace tessora
