// The straightforward twin of the program's line swarm, compiled once for the tests and benchmarks.
#include "tests/support/reference_line_swarm.h"

#include "effect/line_swarm_impl.h"

namespace tessora {

template class BasicLineSwarm<ReferenceLcg>;

}  // namespace tessora
