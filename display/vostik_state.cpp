// The display library's one process-wide state; see vostik_state.h.
#include "display/vostik_state.h"

namespace tessora {

VostikState& vostik_state() {
    static VostikState state;
    return state;
}

}  // namespace tessora
