// replace_file for Windows: MoveFileExW replaces an existing destination, which std::rename
// refuses.
#include "port/replace_file.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace tessora {

bool replace_file(const char* from, const char* to, std::string* why) {
    const std::wstring wide_from = platform::widen(from);
    const std::wstring wide_to = platform::widen(to);
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    if (why != nullptr) *why = platform::system_error_text(GetLastError());
    return false;
}

}  // namespace tessora
