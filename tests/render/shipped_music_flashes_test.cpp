// Test of the shipped music (tess.ogg as built) against the flash limiter: the renderer's whole
// default run never meets it.
//
// The limiter only ever changes a pass whose trigger fires (driver/frame_pass.h), so when it
// allows every firing pass of a run, the run's frames are those of the exact run, bit for bit.
// The firing passes are computed as tessora-render computes them (its decoding, its timeline, its
// spectrum source), without rendering the frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "driver/flash_limiter.h"
#include "driver/frame_pass.h"
#include "render/ffmpeg_command.h"
#include "render/music_file.h"
#include "render/render_options.h"
#include "render/render_intro.h"
#include "render/spectrum_source.h"

namespace tessora {
namespace {

TEST(ShippedMusic, TheRenderersWholeRunNeverMeetsTheFlashLimiter) {
    const RenderOptions options;  // the default run: 60 passes a second until 118000 ms
    const std::int64_t passes = passes_of_run(options);
    ASSERT_EQ(passes, 7081);
    auto music = std::make_unique<DecodedMusic>();
    EXPECT_EQ(load_music(TESSORA_MUSIC_FILE, *music, passes * kCaptureAudioRate / options.fps + 2),
              "");
    ASSERT_TRUE(music->loaded());
    MusicSpectrum source(*music);
    FlashLimiter limiter;
    float spectrum[kSpectrumBins] = {};
    std::vector<std::int64_t> fired, refused;
    std::string error;
    for (std::int64_t n = 0; n < passes; ++n) {
        const std::int32_t elapsed = elapsed_of_pass(n, options.fps);
        ASSERT_TRUE(source.fetch(n, elapsed, spectrum, error)) << error;
        if (!flash_triggered(spectrum)) continue;
        fired.push_back(n);
        if (!limiter.allow(elapsed)) refused.push_back(n);
    }
    EXPECT_EQ(refused, std::vector<std::int64_t>{}) << "passes the limiter would change";
    EXPECT_EQ(limiter.refused(), 0);
    // The music does flash: the limiter was asked, and allowed every time.
    EXPECT_GT(fired.size(), 0u);
}

}  // namespace
}  // namespace tessora
