// A small line swarm with scripted draws and its buffers, shared by the swarm tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effect/line_swarm_impl.h"
#include "tests/effect/scripted_draws.h"

namespace tessora::testing {

using ScriptedSwarm = BasicLineSwarm<ScriptedDraws>;

class SwarmFixture : public ::testing::Test {
  protected:
    // init(w, h) with every draw 16384 (all segments at the frame's centre), then keep the first
    // `segments` segments and start a fresh script with `fill` as the default draw.
    void prepare(std::int32_t w, std::int32_t h, std::int32_t segments, std::int32_t fill = 16384) {
        swarm.draws().fill = 16384;
        swarm.init(w, h);
        swarm.count = segments;
        swarm.draws() = ScriptedDraws{};
        swarm.draws().fill = fill;
        const std::size_t cells = static_cast<std::size_t>(std::max(w * h, 1));
        frame.assign(cells, 0u);
        source.assign(cells, 0u);
        std::fill(spectrum.begin(), spectrum.end(), 0.0f);
    }

    void update(std::int32_t mode, std::int32_t time = 0) {
        swarm.update(frame.data(), source.data(), spectrum.data(), time, mode);
    }

    Segment& segment(std::int32_t i) { return swarm.segments[i]; }
    ScriptedDraws& draws() { return swarm.draws(); }

    ScriptedSwarm swarm;
    std::vector<std::uint32_t> frame;
    std::vector<std::uint32_t> source;
    std::vector<float> spectrum = std::vector<float>(1024, 0.0f);
};

inline void expect_segment(const Segment& s, float x1, float y1, float x2, float y2) {
    EXPECT_EQ(s.x1, x1);
    EXPECT_EQ(s.y1, y1);
    EXPECT_EQ(s.x2, x2);
    EXPECT_EQ(s.y2, y2);
}

}  // namespace tessora::testing
