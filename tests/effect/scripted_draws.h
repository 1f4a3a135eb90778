// Draw sources for effect tests: a scripted sequence and a counting wrapper of the real generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "effect/random.h"

namespace tessora::testing {

// Returns the queued values in order, then `fill` for ever; counts every draw.
struct ScriptedDraws {
    std::vector<std::int32_t> script;
    std::size_t position = 0;
    std::int32_t fill = 0;
    std::int64_t taken = 0;

    std::int32_t next() {
        ++taken;
        return position < script.size() ? script[position++] : fill;
    }
    void queue(std::initializer_list<std::int32_t> values) { script.insert(script.end(), values); }
    void queue_repeated(std::int32_t value, int n) {
        script.insert(script.end(), static_cast<std::size_t>(n), value);
    }
    std::size_t pending() const { return script.size() - position; }
};

// The program's generator, counting its draws.
struct CountingLcg {
    LcgRandom lcg;
    std::int64_t taken = 0;

    std::int32_t next() {
        ++taken;
        return lcg.next();
    }
};

}  // namespace tessora::testing
