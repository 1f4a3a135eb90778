// Whole-run tests of the swarm: determinism whatever the clock, and a long run's invariants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "effect/line_swarm_impl.h"
#include "effect/source_feedback.h"
#include "tests/effect/scripted_draws.h"

namespace tessora::testing {
namespace {

using CountingSwarm = BasicLineSwarm<CountingLcg>;

// A swarm with the intro's buffers: a synthetic picture as the source layer, a zero frame.
struct SwarmRunState {
    CountingSwarm swarm;
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(kFramePixels, 0u);
    std::vector<std::uint32_t> source = std::vector<std::uint32_t>(kFramePixels, 0u);
    std::vector<float> spectrum = std::vector<float>(1024, 0.0f);

    SwarmRunState() {
        for (std::int32_t k = 0; k < kFramePixels; ++k) {
            const std::int32_t x = k % kFrameWidth;
            const std::int32_t y = k / kFrameWidth;
            // includes 255: white pixels
            source[k] = static_cast<std::uint32_t>((x * 3 + y * 5) % 256);
        }
        swarm.init(kFrameWidth, kFrameHeight);
    }

    // A made-up spectrum for pass n: a slow swell in bin 12 with beats in bin 500.
    void fill_spectrum(std::int32_t n) {
        spectrum[12] = 0.06f * (1.0f + std::sin(static_cast<float>(n) * 0.07f));
        spectrum[500] = n % 23 == 0 ? 0.2f : 0.0f;
        spectrum[20] = n % 9 == 0 ? 0.0f : 0.001f;
    }

    // One pass as the driver makes it (flash on quiet passes, top bar on).
    void pass(std::int32_t n, std::int32_t time, std::int32_t mode = 0) {
        fill_spectrum(n);
        swarm.update(frame.data(), source.data(), spectrum.data(), time, mode);
        if (spectrum[20] < 0.00001f) {
            flash_source(source.data(), frame.data());
        }
        update_letterbox_bars(source.data(), frame.data(), n * 1000 / 60, true, false);
    }

    bool same_state_as(const SwarmRunState& other) const {
        return frame == other.frame && source == other.source &&
               std::memcmp(swarm.segments, other.swarm.segments, sizeof swarm.segments) == 0 &&
               std::memcmp(&swarm.level, &other.swarm.level, sizeof swarm.level) == 0 &&
               swarm.threshold == other.swarm.threshold && swarm.burst == other.swarm.burst &&
               swarm.draws().lcg.state() == other.swarm.draws().lcg.state();
    }
};

TEST(SwarmRun, SameDrawsAndInputsGiveTheSameFrameAndStateWhateverTheTime) {
    auto a = std::make_unique<SwarmRunState>();
    auto b = std::make_unique<SwarmRunState>();
    const std::int32_t modes[] = {0, 0, 0, 1, 2, 3, 0, -1, 0, 7};
    for (std::int32_t n = 0; n < 60; ++n) {
        const std::int32_t mode = modes[n % 10];
        a->pass(n, n * 1000 / 60, mode);
        b->pass(n, n % 2 == 0 ? -2147483647 - 1 : 98001 * n, mode);
    }
    EXPECT_TRUE(a->same_state_as(*b));
    EXPECT_GT(a->swarm.threshold, 0.2);  // bursts and fades happened along the way

    // A third run whose generator is one draw ahead differs: the comparison can fail.
    auto c = std::make_unique<SwarmRunState>();
    c->swarm.draws().lcg.next();
    for (std::int32_t n = 0; n < 3; ++n) {
        c->pass(n, 0);
    }
    auto d = std::make_unique<SwarmRunState>();
    for (std::int32_t n = 0; n < 3; ++n) {
        d->pass(n, 0);
    }
    EXPECT_FALSE(c->same_state_as(*d));
}

// Thousands of mode-0 passes at 640 x 480 with bursts, flashes and bars. Checks the draw
// accounting of every update, the burst and threshold bookkeeping, and (in the sanitizer build)
// that nothing in the run is undefined.
TEST(SwarmRun, LongRunKeepsItsBookkeeping) {
    auto run = std::make_unique<SwarmRunState>();
    CountingSwarm& swarm = run->swarm;
    constexpr std::int32_t passes = 2000;
    std::int32_t bursts = 0;
    std::int32_t bad_draw_counts = 0;
    std::int32_t bad_thresholds = 0;
    for (std::int32_t n = 0; n < passes; ++n) {
        const std::int64_t taken_before = swarm.draws().taken;
        const std::int32_t pending = swarm.burst;
        const double threshold_before = swarm.threshold;
        run->pass(n, n * 1000 / 60);
        const std::int64_t taken = swarm.draws().taken - taken_before;
        const std::int64_t base = pending + 4 * kSwarmSegments + 1;  // kicks, jitter, burst test
        const bool started = taken == base + 1;
        bad_draw_counts += !(taken == base || started);
        bad_thresholds += swarm.threshold != (started ? threshold_before + 0.02 : threshold_before);
        bursts += started;
        ASSERT_GE(swarm.burst, 0);
        ASSERT_LE(swarm.burst, started ? 15 : 0);
        ASSERT_LE(swarm.level, 1.0f);
    }
    EXPECT_EQ(bad_draw_counts, 0);
    EXPECT_EQ(bad_thresholds, 0);
    EXPECT_GT(bursts, 20);
    // Segments drift: by now some lie far outside the frame.
    float farthest = 0.0f;
    for (const Segment& s : swarm.segments) {
        farthest = std::fmax(farthest, std::fabs(s.x1));
    }
    EXPECT_GT(farthest, 10000.0f);
}

}  // namespace
}  // namespace tessora::testing
