// Where a picture lands when scaled to fit an output with its aspect kept; used by the SDL display
// and its checks.
#pragma once

#include <cstdint>

namespace tessora::platform {

// A rectangle of the output, in pixels: [left, right) x [top, bottom).
struct PictureArea {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend constexpr bool operator==(const PictureArea&, const PictureArea&) = default;
};

// The largest rectangle of the picture's aspect (picture_width : picture_height) that fits an
// output of output_width x output_height pixels, centred; the rest of the output is the letterbox
// (or pillarbox). Sizes are truncated to whole pixels. All sizes must be positive.
constexpr PictureArea letterbox_rect(std::int32_t output_width, std::int32_t output_height,
                                     std::int32_t picture_width, std::int32_t picture_height) {
    std::int64_t width = output_width;
    std::int64_t height = output_height;
    if (std::int64_t{output_width} * picture_height > std::int64_t{output_height} * picture_width) {
        width =
            std::int64_t{output_height} * picture_width / picture_height;  // bars left and right
    } else {
        height =
            std::int64_t{output_width} * picture_height / picture_width;  // bars above and below
    }
    const auto left = static_cast<std::int32_t>((output_width - width) / 2);
    const auto top = static_cast<std::int32_t>((output_height - height) / 2);
    return PictureArea{left, top, left + static_cast<std::int32_t>(width),
                       top + static_cast<std::int32_t>(height)};
}

}  // namespace tessora::platform
