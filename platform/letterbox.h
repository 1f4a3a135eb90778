// Where a picture lands when scaled to fit an output with its aspect kept; used by the SDL backend and the display checks.
#pragma once

#include <cstdint>

#include "platform/window_types.h"

namespace tessora::platform {

// The largest rectangle of the picture's aspect (picture_width : picture_height) that fits an output of
// output_width x output_height pixels, centred; the rest of the output is the letterbox (or pillarbox).
// Sizes are truncated to whole pixels. All sizes must be positive.
constexpr Rect letterbox_rect(std::int32_t output_width, std::int32_t output_height,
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
    return Rect{left, top, left + static_cast<std::int32_t>(width),
                top + static_cast<std::int32_t>(height)};
}

}  // namespace tessora::platform
