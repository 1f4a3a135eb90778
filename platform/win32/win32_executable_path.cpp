// Where the running program's executable lies, on Windows: GetModuleFileNameW, in UTF-8; see
// executable_path.h.
#include <windows.h>

#include <vector>

#include "port/executable_path.h"
#include "platform/win32/win32_text.h"

namespace tessora::platform {

std::string executable_directory() {
    // The system truncates a name that does not fit and then returns the buffer's size: grow it.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<wchar_t> name(size);
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), size);
        if (length == 0) return {};
        if (length < size) {
            const std::wstring path(name.data(), length);
            const std::size_t slash = path.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::string() : narrow(path.substr(0, slash));
        }
    }
    return {};
}

}  // namespace tessora::platform
