// Where the running program's executable lies; the entry point looks for tess.ogg beside it.
//
// One backend per system: posix_executable_path.cpp (the link /proc/self/exe, which Linux has; on
// the page there is none and the answer is ""), win32_executable_path.cpp (GetModuleFileNameW).
// The name is UTF-8 on both (file_names.h).
#pragma once

#include <string>

namespace tessora::platform {

// The directory that holds the running executable, without a trailing separator, with symbolic
// links resolved; "" when the system cannot tell.
std::string executable_directory();

}  // namespace tessora::platform
