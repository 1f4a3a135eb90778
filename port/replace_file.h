// Moving a finished temporary file over its destination; used by the embedder, the PNG writer and
// tessora-render's outputs, which write to NAME.tmp and then replace NAME in one step.
// std::rename replaces an existing destination on POSIX systems but fails on Windows, so each
// system has its file: posix_replace_file.cpp (rename) and win32_replace_file.cpp (MoveFileEx
// with MOVEFILE_REPLACE_EXISTING). Both paths must be on the same volume.
#pragma once

#include <string>

namespace tessora {

// Moves `from` to `to` (UTF-8 names), replacing `to` if it exists. Returns false (and leaves
// `from` in place) when the move fails, and then sets `*why` (if given) to the system's own words
// for the cause: strerror on POSIX; on Windows FormatMessage of GetLastError, since MoveFileEx
// sets no errno (the usual cause there: the old `to` is open in a player).
bool replace_file(const char* from, const char* to, std::string* why = nullptr);

}  // namespace tessora
