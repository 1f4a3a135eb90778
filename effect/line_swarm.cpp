// The line swarm as the program uses it: BasicLineSwarm over LcgRandom.
#include "effect/line_swarm_impl.h"

namespace tessora {

template class BasicLineSwarm<LcgRandom>;

}  // namespace tessora
