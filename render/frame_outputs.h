// Where tessora-render's frames go: a raw word stream or numbered PNG files.
//
// The renderer owns its outputs, each written through a Destination (destination.h). For each
// pass it calls write with the frame after the title step (640 x 480 words, borrowed for the
// call). After the last pass it calls finish on every output, which completes each under its
// temporary names; only when all have finished, put_in_place on every output in turn. When one
// cannot be put in place, restore on it and on every output before it gives the earlier files
// back; once all are in place, settle removes the earlier files kept aside. A run that fails
// before that calls abandon, which removes what this run wrote. When the run is interrupted
// (Ctrl-C) it calls interrupt: an output whose parts stand on their own (PNG files) keeps what
// is complete, the others abandon.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "render/destination.h"

namespace tessora {

class FrameOutput {
  public:
    virtual ~FrameOutput() = default;
    virtual bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) = 0;
    virtual bool finish(std::string& error) = 0;
    virtual bool put_in_place(std::string& error) = 0;
    virtual void restore() = 0;
    virtual void settle() = 0;
    virtual void abandon() = 0;
    // Returns how many files it kept (PNG frames); the others abandon and keep none.
    virtual std::size_t interrupt() {
        abandon();
        return 0;
    }
    // Whether the last write failed because the reader of standard output has gone (| head).
    virtual bool reader_gone() const { return false; }
};

// Each frame appended as 307200 little-endian uint32 words, the whole word (top byte included),
// to any destination: "-" is standard output.
class RawOutput final : public FrameOutput {
  public:
    ~RawOutput() override;
    // Opens the destination (a FIFO waits here for its reader).
    static std::unique_ptr<RawOutput> open(const std::string& path, std::string& error);

    bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) override;
    bool finish(std::string& error) override;
    bool put_in_place(std::string& error) override;
    void restore() override { destination_.restore(); }
    void settle() override { destination_.settle(); }
    void abandon() override { destination_.abandon(); }
    bool reader_gone() const override { return reader_gone_; }

  private:
    RawOutput() = default;
    std::string failure() const;  // "cannot write raw frames to 'PATH': " and errno's words

    Destination destination_;
    std::FILE* file_ = nullptr;
    bool reader_gone_ = false;
    std::vector<unsigned char> bytes_;  // one frame, little-endian
};

// Passes 0, every, 2 * every, ... as 640 x 480 RGB PNG files dir/frame-NNNNNN.png (the pass
// number, at least six digits); a word 0xAARRGGBB gives the colour RR GG BB, the top byte is
// not colour. The directory is made when missing (its parent must exist: output_checks.h).
// Each frame is a destination of its own, written complete under its temporary name and put in
// place with the others; interrupt puts the complete ones in place and keeps them, abandon
// removes them all (and the directory, when this run made it and it is empty).
class PngOutput final : public FrameOutput {
  public:
    ~PngOutput() override;
    static std::unique_ptr<PngOutput> open(const std::string& dir, std::int64_t every,
                                           std::string& error);

    bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) override;
    bool finish(std::string& error) override;
    bool put_in_place(std::string& error) override;
    void restore() override;
    void settle() override;
    void abandon() override;
    std::size_t interrupt() override;

    static std::string file_name(std::int64_t pass);  // "frame-000042.png"
    // The path of pass `pass`'s file in `dir`.
    static std::string frame_path(const std::string& dir, std::int64_t pass);

  private:
    PngOutput(std::string dir, std::int64_t every) : dir_(std::move(dir)), every_(every) {}

    std::string dir_;
    std::int64_t every_;
    bool made_dir_ = false;  // this run made dir_
    // Complete frames of this run (under their temporary names until put in place).
    std::vector<std::unique_ptr<Destination>> frames_;
    std::vector<std::uint8_t> rgb_;  // one frame as RGB bytes
};

}  // namespace tessora
