// The program's icon as plain RGBA pixels; the entry point hands it to the window-system backend,
// which gives it to every window it makes.
#pragma once

#include <cstdint>

namespace tessora::platform {

struct IconImage {
    const std::uint8_t* rgba = nullptr;  // width x height pixels, bytes R G B A, rows top to
                                         // bottom; borrowed, must outlive every window; null: none
    std::int32_t width = 0;              // pixels, > 0 when rgba is set
    std::int32_t height = 0;             // pixels, > 0 when rgba is set
};

}  // namespace tessora::platform
