// Where the running program's executable lies, on Windows: GetModuleFileNameA; see executable_path.h.
#include <windows.h>

#include <vector>

#include "platform/executable_path.h"

namespace tessora::platform {

std::string executable_directory() {
    // The system truncates a name that does not fit and then returns the buffer's size: grow it.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<char> name(size);
        const DWORD length = ::GetModuleFileNameA(nullptr, name.data(), size);
        if (length == 0) return {};
        if (length < size) {
            const std::string path(name.data(), length);
            const std::size_t slash = path.find_last_of("\\/");
            return slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
    }
    return {};
}

}  // namespace tessora::platform
