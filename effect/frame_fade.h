// The fade of the swarm's modes 2 and above: the whole frame to near black; called by LineSwarm.
//
// Every pixel of a width x height frame, border included, becomes its unsigned quotient by
// 131586 (0x20202): a grey g * 0x010101 becomes g / 2 in the lowest byte, and no 32-bit value
// gives more than 0x7F80. Pixels are taken from the last to the first (each on its own, so the
// order does not change the result). Nothing happens when width x height <= 0.
// frame is borrowed; `cursor` is the caller's scan-position field (see blur_passes.h).
#pragma once

#include <cstdint>

namespace tessora {

inline constexpr std::uint32_t kFadeDivisor = 131586u;  // 0x20202

void fade_frame(std::uint32_t* frame, std::int32_t width, std::int32_t height,
                std::uint32_t*& cursor);

}  // namespace tessora
