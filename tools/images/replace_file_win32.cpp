// replace_file for Windows: MoveFileEx replaces an existing destination, which std::rename refuses.
#include "tools/images/replace_file.h"

#include <windows.h>

namespace tessora {

bool replace_file(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace tessora
