// Tests of the shared frame pass and start-up steps: trigger boundaries, order of the steps, title.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "base/run_timeline.h"
#include "driver/frame_pass.h"
#include "driver/intro_state.h"
#include "effect/number_rules.h"
#include "effect/source_feedback.h"

namespace tessora {
namespace {

TEST(FlashTrigger, StrictSinglePrecisionThresholds) {
    const float quiet = std::bit_cast<float>(0x3727C5ACu);  // 0.00001f
    const float loud = std::bit_cast<float>(0x399D4952u);   // 0.0003f
    ASSERT_EQ(quiet, 0.00001f);
    ASSERT_EQ(loud, 0.0003f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float bin20;
        float bin300;
        bool fires;
    };
    const Case cases[] = {
        {0.0f, 0.0f, true},  // silence: every pass
        {std::nextafter(quiet, 0.0f), 0.0f, true},
        {quiet, 0.0f, false},  // exactly 0.00001: not below
        {-1.0f, 0.0f, true},
        {0.0002f, 0.0002f, true},
        {0.0001f, 0.0001f, false},
        {loud, 0.0f, false},          // a sum of exactly 0.0003: not above
        {0.00015f, 0.00015f, false},  // also exactly 0.0003
        {std::nextafter(loud, 1.0f), 0.0f, true},
        {0.0001f, 0.0002f, false},  // 0.00029999999
        // The sum is a double: 0.0003f + 1e-12f is above the threshold, although the same sum
        // rounded to float would equal it; a far smaller addend is lost in double as well.
        {loud, 1e-12f, true},
        {loud, tiny, false},
        {0.001f, -0.0008f, false},  // 0.0002 in all
        {nan, 0.0f, false},
        {0.001f, nan, false},
        {std::numeric_limits<float>::infinity(), 0.0f, true},
    };
    for (const Case& c : cases) {
        float spectrum[kSpectrumBins] = {};
        spectrum[20] = c.bin20;
        spectrum[300] = c.bin300;
        spectrum[12] = 1.0f;  // other bins play no part
        spectrum[500] = 1.0f;
        EXPECT_EQ(flash_triggered(spectrum), c.fires) << c.bin20 << " + " << c.bin300;
    }
}

// The intro's run after start-up, held on the heap (the buffers are 2.4 MiB).
std::unique_ptr<IntroState> started_run() {
    auto run = std::make_unique<IntroState>();
    run->start();
    return run;
}

TEST(IntroSetup, DecodesThePictureAndTheFontAndPlacesTheSwarm) {
    auto intro = started_run();
    std::uint32_t highest = 0;
    std::int32_t whites = 0;
    for (std::uint32_t v : intro->buffers.source) {
        highest = v > highest ? v : highest;
        whites += v == 255u;
    }
    EXPECT_LE(highest, 255u);
    EXPECT_GT(whites, 0);
    EXPECT_EQ(intro->font.glyph_count, 31);
    EXPECT_EQ(intro->font.frame_width, 640);
    EXPECT_EQ(intro->font.strip_width, 600);
    EXPECT_EQ(intro->swarm.count, 3000);
    EXPECT_EQ(intro->swarm.width, 640);
    EXPECT_EQ(intro->swarm.threshold, 0.2);
    // init made exactly the first 12000 draws of a fresh generator.
    LcgRandom replay;
    for (int i = 0; i < 12000; ++i) {
        replay.next();
    }
    EXPECT_EQ(intro->swarm.draws().state(), replay.state());
    for (std::uint32_t v : intro->buffers.frame) {
        ASSERT_EQ(v, 0u);
    }
}

class FramePass : public ::testing::Test {
  protected:
    void SetUp() override {
        intro = started_run();
        // Some passes first, so frame and source hold a real picture.
        for (std::int32_t n = 0; n < 40; ++n) {
            intro->pass(elapsed_of_pass(n, 60));
        }
        twin = std::make_unique<IntroState>(*intro);
    }

    std::unique_ptr<IntroState> intro;
    std::unique_ptr<IntroState> twin;
};

TEST_F(FramePass, StepsRunInTheIntrosOrder) {
    struct Case {
        float bin20;
        bool flash;
        BarFlags bars;
        std::int32_t elapsed;
    };
    const Case cases[] = {
        {0.0f, true, BarFlags{}, 1000},                  // top bar only
        {0.0001f, false, BarFlags{false, true}, 2017},   // bottom bar only
        {0.0f, true, BarFlags{true, true}, 98001},       // both bars, title
        {0.001f, true, BarFlags{false, false}, 117999},  // loud
        {0.0001f, false, BarFlags{true, false}, 98000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        *twin = *intro;
        intro->buffers.spectrum[20] = c.bin20;
        twin->buffers.spectrum[20] = c.bin20;

        intro->pass(c.elapsed, c.bars);

        // The same steps, written out: update (mode 0), flash, bars, title.
        IntroBuffers& b = twin->buffers;
        twin->swarm.update(b.frame, b.source, b.spectrum, c.elapsed, 0);
        if (c.flash) {
            flash_source(b.source, b.frame);
        }
        update_letterbox_bars(b.source, b.frame, c.elapsed, c.bars.top, c.bars.bottom);
        if (c.elapsed > 98000) {
            const char* title = "tess";
            for (int i = 0; i < 4; ++i) {
                twin->font.draw_char(280 + 20 * i, 230, title[i], b.font_strip, b.frame);
            }
        }
        EXPECT_TRUE(
            std::equal(std::begin(b.frame), std::end(b.frame), std::begin(intro->buffers.frame)));
        EXPECT_TRUE(std::equal(std::begin(b.source), std::end(b.source),
                               std::begin(intro->buffers.source)));
        EXPECT_EQ(twin->swarm.draws().state(), intro->swarm.draws().state());
    }
}

TEST_F(FramePass, FlashTakesTheFrameBeforeTheTitleAndBarsFollowTheFlags) {
    intro->buffers.spectrum[20] = 0.0f;  // flash
    twin->buffers.spectrum[20] = 0.0f;
    intro->pass(98000, BarFlags{false, true});
    twin->pass(98001, BarFlags{false, true});

    const std::uint32_t* untitled = intro->buffers.frame;
    const std::uint32_t* titled = twin->buffers.frame;
    std::int32_t red = 0;
    std::int32_t other_changes = 0;
    for (std::int32_t k = 0; k < kFramePixels; ++k) {
        if (titled[k] != untitled[k]) {
            const std::int32_t x = k % 640;
            const std::int32_t y = k / 640;
            const bool in_title = y >= 230 && y < 249 && x >= 280 && x < 360;
            red += titled[k] == 0xFF0000u && in_title;
            other_changes += titled[k] != 0xFF0000u || !in_title;
        }
    }
    EXPECT_GT(red, 100);          // 98001 draws the title
    EXPECT_EQ(other_changes, 0);  // and nothing else differs in the frame

    // The flash saw the frame before the title in both passes.
    std::int32_t middle_mismatches = 0;
    for (std::int32_t k = kBarPixels; k < kBottomBarFirst; ++k) {
        middle_mismatches += twin->buffers.source[k] != untitled[k] << 16;
        middle_mismatches += intro->buffers.source[k] != untitled[k] << 16;
    }
    EXPECT_EQ(middle_mismatches, 0);
    // Top bar off: zeros; bottom bar on: frame * m, m = 98000 rem 32 + 1 = 17, and 18 for 98001.
    EXPECT_EQ(intro->buffers.source[0], 0u);
    EXPECT_EQ(twin->buffers.source[kBarPixels - 1], 0u);
    EXPECT_EQ(intro->buffers.source[kBottomBarFirst + 5], untitled[kBottomBarFirst + 5] * 17u);
    EXPECT_EQ(twin->buffers.source[kFramePixels - 1], titled[kFramePixels - 1] * 18u);
}

TEST_F(FramePass, WithoutATriggerTheMiddleRowsKeepTheirValues) {
    std::unique_ptr<IntroState> before = std::make_unique<IntroState>(*intro);
    intro->buffers.spectrum[20] = 0.5f;
    intro->buffers.spectrum[300] = -0.4999f;  // sum 0.0001: quiet enough, not silent
    for (std::int32_t n = 0; n < 5; ++n) {
        intro->pass(5000 + n);
    }
    EXPECT_TRUE(std::equal(before->buffers.source + kBarPixels,
                           before->buffers.source + kBottomBarFirst,
                           intro->buffers.source + kBarPixels));
    EXPECT_FALSE(std::equal(std::begin(before->buffers.frame), std::end(before->buffers.frame),
                            std::begin(intro->buffers.frame)));
}

}  // namespace
}  // namespace tessora
