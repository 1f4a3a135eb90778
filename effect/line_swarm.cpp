// The line swarm as the program uses it: BasicLineSwarm over the LcgRandom generator.
#include "effect/line_swarm_impl.h"

namespace tessora {

template class BasicLineSwarm<LcgRandom>;

}  // namespace tessora
