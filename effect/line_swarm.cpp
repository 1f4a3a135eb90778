// The line swarm as the program uses it (BasicLineSwarm over LcgRandom) and its straightforward twin.
#include "effect/line_swarm_impl.h"

namespace tessora {

template class BasicLineSwarm<LcgRandom>;
template class BasicLineSwarm<ReferenceLcg>;

}  // namespace tessora
