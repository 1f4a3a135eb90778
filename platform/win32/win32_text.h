// UTF-8 and the UTF-16 of the system's wide calls, converted; used by the Win32 files that pass
// names or messages to the system.
#pragma once

#include <string>

namespace tessora::platform {

// MultiByteToWideChar / WideCharToMultiByte with CP_UTF8; an invalid sequence becomes U+FFFD.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);
std::string narrow(const wchar_t* wide, std::size_t length);

// The system's own words for error `code` (a GetLastError value) in UTF-8, without the full stop
// and line break FormatMessage ends them with (they go inside longer messages); "error N" when
// the system has none.
std::string system_error_text(unsigned long code);

}  // namespace tessora::platform
