// The band and the pings of the flash trigger (see flash_cues.h).
#include "flash_cues.h"

#include <cmath>

#include "base/run_timeline.h"

namespace tessora::track {
namespace {

constexpr int kWindow = 2048;     // samples of the intro's transform
constexpr int kPingLength = 256;  // samples, about 6 ms

}  // namespace

void hold_faint_band(Bus& bus, double reading) {
    // A sine of amplitude A on a bin centre reads A; both channels carry it, so the mono mix does.
    const std::size_t frames = bus.size() / 2;
    const double step = kBandHz / kRate;
    for (std::size_t i = 0; i < frames; ++i) {
        const double cycles = std::fmod(step * static_cast<double>(i), 1.0);
        const auto v = static_cast<float>(reading * std::sin(2.0 * kPi * cycles));
        bus[2 * i] += v;
        bus[2 * i + 1] += v;
    }
}

std::int64_t window_centre_of_pass(std::int64_t pass, int fps) {
    const std::int64_t elapsed_ms = elapsed_of_pass(pass, fps);
    return elapsed_ms * kRate / 1000 - kWindow / 2;
}

std::int64_t cue_pass(double seconds) {
    // The pass whose window centre is nearest: the centre trails the pass's clock by 1024 samples.
    const double target = seconds * kRate;
    std::int64_t pass = static_cast<std::int64_t>(std::floor((seconds + 1024.0 / kRate) * kCueFps));
    if (pass < 1) pass = 1;
    if (std::fabs(static_cast<double>(window_centre_of_pass(pass + 1, kCueFps)) - target) <
        std::fabs(static_cast<double>(window_centre_of_pass(pass, kCueFps)) - target))
        ++pass;
    return pass;
}

std::int64_t flash_ping(Bus& bus, double seconds, double reading) {
    const std::int64_t pass = cue_pass(seconds);
    // A Hann-shaped burst of L samples reads A * (L / 2) / 1024 at the window's centre.
    const double amplitude = reading * kWindow / kPingLength;
    const std::int64_t first = window_centre_of_pass(pass, kCueFps) - kPingLength / 2;
    for (int i = 0; i < kPingLength; ++i) {
        const double shape = 0.5 - 0.5 * std::cos(2.0 * kPi * (i + 0.5) / kPingLength);
        const std::int64_t frame = first + i;
        const double v =
            amplitude * shape * std::sin(2.0 * kPi * kPingHz * static_cast<double>(frame) / kRate);
        if (frame >= 0 && 2 * frame + 1 < static_cast<std::int64_t>(bus.size())) {
            bus[2 * frame] += static_cast<float>(v);
            bus[2 * frame + 1] += static_cast<float>(v);
        }
    }
    return pass;
}

}  // namespace tessora::track
