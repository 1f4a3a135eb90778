// The sound track of a video capture as bytes (see sound_track.h).
#include "render/sound_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessora {

// Scaling is done in double, and the second clamp is needed because 1.0 scales to 8388608, one
// more than 24 bits hold: it becomes 8388607, while -1.0 stays at -8388608.
std::int32_t to_24_bit_sample(float sample) {
    // std::clamp would pass NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(sample)) {
        return 0;
    }
    constexpr double full = 8388608.0;  // 2^23
    const double scaled = std::nearbyint(std::clamp(static_cast<double>(sample), -1.0, 1.0) * full);
    const auto value = static_cast<std::int32_t>(std::clamp(scaled, -full, full - 1.0));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8);
}

void sound_track_chunk(SampleFormat format, const std::vector<float>& music, std::int64_t first,
                       std::int64_t count, std::string& out) {
    // Everything starts as silence, so only the part covered by music is written below.
    out.assign(static_cast<std::size_t>(count) * kSoundTrackFrameBytes, '\0');
    const auto music_frames = static_cast<std::int64_t>(music.size() / 2);
    // Negative once `first` is past the music, hence the clamp. With 5000 music frames, first 4096
    // and count 4096, 904 frames are copied and 3192 stay silent.
    const std::int64_t from_music = std::clamp<std::int64_t>(music_frames - first, 0, count);
    if (from_music == 0) {
        return;  // silence is all-zero bytes in both formats
    }
    const std::size_t samples = static_cast<std::size_t>(from_music) * 2;
    const float* source = music.data() + static_cast<std::size_t>(first) * 2;
    if (format == SampleFormat::f32) {
        std::memcpy(out.data(), source, samples * sizeof(float));
        return;
    }
    for (std::size_t i = 0; i < samples; ++i) {
        const std::int32_t value = to_24_bit_sample(source[i]);
        std::memcpy(out.data() + i * sizeof value, &value, sizeof value);
    }
}

}  // namespace tessora
