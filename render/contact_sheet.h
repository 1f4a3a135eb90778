// tessora-render --contact-sheet: one PNG picture of frames spread evenly across a run, for a
// README or a quick look.
//
// kSheetColumns x kSheetRows tiles, left to right, top to bottom; tile i shows pass
// i * (passes - 1) / (tiles - 1), the first and the last pass included, each frame shrunk to a
// quarter of its width and height (every 4 x 4 block of pixels averaged; a word 0xAARRGGBB gives
// the colour RR GG BB, the top byte is not colour), on a black ground with a 2-pixel gap. The
// tiles carry no time stamps: with the default run (7081 passes) tile i shows about 6.2 * i s.
// Nothing is written before finish, which writes the sheet to its destination (destination.h):
// under a temporary name that put_in_place renames over `path`, or straight into a device or
// pipe, so a failed run leaves nothing behind and an earlier sheet as it was. Memory:
// one sheet (about 1.2 MB), filled as the passes go by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/frame_outputs.h"

namespace tessora {

inline constexpr int kSheetColumns = 5;
inline constexpr int kSheetRows = 4;
inline constexpr int kSheetShrink = 4;  // tile = frame / 4 in each direction
inline constexpr int kSheetGap = 2;     // pixels between and around the tiles

class ContactSheetOutput final : public FrameOutput {
  public:
    ~ContactSheetOutput() override;
    // `passes`: the run's pass count (>= 1), which places the tiles. Null with `error` set when
    // the place cannot take the file (output_checks.h).
    static std::unique_ptr<ContactSheetOutput> open(const std::string& path, std::int64_t passes,
                                                    std::string& error);

    bool write(std::int64_t pass, const std::uint32_t* frame, std::string& error) override;
    bool finish(std::string& error) override;
    bool put_in_place(std::string& error) override;
    void restore() override { destination_.restore(); }
    void settle() override { destination_.settle(); }
    void abandon() override { destination_.abandon(); }

    // The pass tile `tile` shows in a run of `passes` passes.
    static std::int64_t pass_of_tile(int tile, std::int64_t passes);
    static int sheet_width();
    static int sheet_height();
    // The sheet so far: sheet_width() x sheet_height() RGB bytes, row-major.
    const std::vector<std::uint8_t>& pixels() const { return rgb_; }

  private:
    ContactSheetOutput(std::string path, std::int64_t passes);

    std::string path_;
    Destination destination_;
    std::int64_t passes_;
    std::vector<std::uint8_t> rgb_;  // the sheet, RGB bytes, row-major
};

}  // namespace tessora
