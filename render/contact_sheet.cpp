// The contact sheet of a run (see contact_sheet.h).
#include "render/contact_sheet.h"

#include <cerrno>

#include "assets/png_writer.h"
#include "driver/frame_pass.h"
#include "port/output_files.h"

namespace tessora {
namespace {

constexpr int kTiles = kSheetColumns * kSheetRows;
constexpr int kTileWidth = kFrameWidth / kSheetShrink;
constexpr int kTileHeight = kFrameHeight / kSheetShrink;
// An uneven shrink would leave pixels at the right and bottom edges that no tile samples.
static_assert(kFrameWidth % kSheetShrink == 0 && kFrameHeight % kSheetShrink == 0);

}  // namespace

int ContactSheetOutput::sheet_width() {
    // One gap more than there are tiles, as the outer edges have gaps too: 5 * 160 + 6 * 2 = 812
    // pixels.
    return kSheetColumns * kTileWidth + (kSheetColumns + 1) * kSheetGap;
}

int ContactSheetOutput::sheet_height() {
    return kSheetRows * kTileHeight + (kSheetRows + 1) * kSheetGap;
}

std::int64_t ContactSheetOutput::pass_of_tile(int tile, std::int64_t passes) {
    // The division rounds down, yet tile 19 lands exactly on passes - 1. With 7081 passes, tile 1
    // shows pass 7080 / 19 = 372. A run of one pass gives 0 for every tile.
    return passes <= 1 ? 0 : static_cast<std::int64_t>(tile) * (passes - 1) / (kTiles - 1);
}

// The zero fill is the black ground: write touches only tile pixels, so the gaps and the tiles of
// passes that never come stay black.
ContactSheetOutput::ContactSheetOutput(std::string path, std::int64_t passes)
    : path_(std::move(path)),
      passes_(passes),
      rgb_(static_cast<std::size_t>(sheet_width()) * static_cast<std::size_t>(sheet_height()) * 3,
           0) {}

std::unique_ptr<ContactSheetOutput> ContactSheetOutput::open(const std::string& path,
                                                             std::int64_t passes,
                                                             std::string& error) {
    std::unique_ptr<ContactSheetOutput> out(new ContactSheetOutput(path, passes));
    if (const std::string problem = out->destination_.examine(path); !problem.empty()) {
        error = "cannot write the contact sheet '" + path + "': " + problem;
        return nullptr;
    }
    return out;
}

// Destroying destination_ abandons it, so a sheet put in place but not yet settled is undone here.
ContactSheetOutput::~ContactSheetOutput() = default;

bool ContactSheetOutput::write(std::int64_t pass, const std::uint32_t* frame, std::string&) {
    // No early exit after a match, since a short run repeats passes: with 5 passes, tiles 0 to 4
    // all show pass 0.
    for (int tile = 0; tile < kTiles; ++tile) {
        if (pass_of_tile(tile, passes_) != pass) continue;
        // Tile 7 is column 2, row 1, so its corner is at left 2 + 2 * 162 = 326, top 2 + 122 =
        // 124.
        const int left = kSheetGap + (tile % kSheetColumns) * (kTileWidth + kSheetGap);
        const int top = kSheetGap + (tile / kSheetColumns) * (kTileHeight + kSheetGap);
        for (int ty = 0; ty < kTileHeight; ++ty) {
            for (int tx = 0; tx < kTileWidth; ++tx) {
                std::uint32_t sum[3] = {0, 0, 0};
                for (int dy = 0; dy < kSheetShrink; ++dy) {
                    for (int dx = 0; dx < kSheetShrink; ++dx) {
                        const std::uint32_t w =
                            frame[(ty * kSheetShrink + dy) * kFrameWidth + tx * kSheetShrink + dx];
                        sum[0] += (w >> 16) & 0xFF;
                        sum[1] += (w >> 8) & 0xFF;
                        sum[2] += w & 0xFF;
                    }
                }
                const std::size_t at =
                    (static_cast<std::size_t>(top + ty) * static_cast<std::size_t>(sheet_width()) +
                     static_cast<std::size_t>(left + tx)) *
                    3;
                for (int c = 0; c < 3; ++c) {
                    rgb_[at + static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>(sum[c] / (kSheetShrink * kSheetShrink));
                }
            }
        }
    }
    return true;
}

bool ContactSheetOutput::finish(std::string& error) {
    std::FILE* file = destination_.open();
    // The order matters: close runs only after a complete PNG, and its result counts because
    // buffered bytes may fail only then.
    const bool written =
        file != nullptr &&
        write_png_to(file, rgb_.data(), sheet_width(), sheet_height(), PngFormat::rgb) &&
        destination_.close();
    if (!written) {
        // The message is built before abandon, whose own close and file removal can overwrite
        // errno.
        error = "cannot write the contact sheet '" + path_ + "': " + describe_errno(errno);
        destination_.abandon();
        return false;
    }
    return true;
}

bool ContactSheetOutput::put_in_place(std::string& error) {
    std::string why;
    // On failure the temporary file remains until abandon or the destructor removes it.
    if (!destination_.put_in_place(why)) {
        error = "cannot write the contact sheet '" + path_ + "': " + why;
        return false;
    }
    return true;
}

}  // namespace tessora
