// Tests of the sounds the flash trigger listens for (tools/track/flash_cues.h), read by the intro's
// own trigger.
#include <gtest/gtest.h>

#include <vector>

#include "audio/spectrum_analyser.h"
#include "driver/frame_pass.h"
#include "tools/track/flash_cues.h"

namespace tessora::track {
namespace {

// Which of the first `passes` passes at 60 per second fire on the mono mix of `bus`.
std::vector<int> firing_passes(const Bus& bus, int passes) {
    SpectrumAnalyser analyser;
    std::vector<float> window(SpectrumAnalyser::kWindow);
    float spectrum[SpectrumAnalyser::kBins];
    std::vector<int> fired;
    const auto frames = static_cast<std::int64_t>(bus.size() / 2);
    for (int n = 0; n < passes; ++n) {
        const std::int64_t end = (static_cast<std::int64_t>(n) * 1000 / 60) * kRate / 1000;
        for (int i = 0; i < SpectrumAnalyser::kWindow; ++i) {
            const std::int64_t k = end - SpectrumAnalyser::kWindow + i;
            window[static_cast<std::size_t>(i)] =
                k >= 0 && k < frames ? 0.5f * (bus[2 * static_cast<std::size_t>(k)] +
                                               bus[2 * static_cast<std::size_t>(k) + 1])
                                     : 0.0f;
        }
        analyser.analyse(window.data(), spectrum);
        if (flash_triggered(spectrum)) fired.push_back(n);
    }
    return fired;
}

TEST(FlashCues, TheBandAloneFiresNothingButThePassBeforeAnySound) {
    Bus bus(2 * 3 * static_cast<std::size_t>(kRate), 0.0f);
    hold_faint_band(bus, kBandReading);
    EXPECT_EQ(firing_passes(bus, 170), std::vector<int>{0});  // pass 0 reads no sample yet
}

TEST(FlashCues, EachPingFiresExactlyItsOwnPass) {
    Bus bus(2 * 3 * static_cast<std::size_t>(kRate), 0.0f);
    hold_faint_band(bus, kBandReading);
    std::vector<int> expected = {0};
    for (double t : {0.5, 1.0, 1.37, 2.0}) {
        const std::int64_t pass = flash_ping(bus, t, kPingReading);
        // The window of that pass is centred within half a pass of the ping's time.
        EXPECT_NEAR(static_cast<double>(window_centre_of_pass(pass, kCueFps)) / kRate, t, 0.0085);
        expected.push_back(static_cast<int>(pass));
    }
    EXPECT_EQ(firing_passes(bus, 170), expected);
}

TEST(FlashCues, SilenceInTheBandFires) {
    Bus bus(2 * 2 * static_cast<std::size_t>(kRate), 0.0f);
    EXPECT_EQ(firing_passes(bus, 60).size(), 60u);
}

}  // namespace
}  // namespace tessora::track
