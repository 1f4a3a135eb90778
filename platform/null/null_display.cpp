// The null port's display (port/vostik.h): none. The open fails, a present shows nothing and
// returns at once (with no display there is no frame time to keep), the close has nothing to
// release.
#include "port/vostik.h"

namespace tessora {

std::int32_t vostik_open(const char*, std::int32_t, std::int32_t, std::int32_t) {
    return 0;
}

void vostik_present(const std::uint32_t*) {}

void vostik_close() {}

}  // namespace tessora
