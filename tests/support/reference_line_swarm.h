// ReferenceLineSwarm: the line swarm running its straightforward code throughout; the oracle that
// tests and benchmarks hold LineSwarm to.
#pragma once

#include <cstdint>

#include "effect/line_swarm.h"

namespace tessora {

// The program's generator under a name of its own: a swarm over it makes LineSwarm's draws but
// runs the straightforward code (see effect/line_swarm.h).
struct ReferenceLcg {
    LcgRandom lcg;
    std::int32_t next() { return lcg.next(); }
};

using ReferenceLineSwarm = BasicLineSwarm<ReferenceLcg>;

extern template class BasicLineSwarm<ReferenceLcg>;  // in reference_line_swarm.cpp

}  // namespace tessora
