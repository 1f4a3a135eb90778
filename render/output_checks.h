// Whether a place can take one of tessora-render's outputs: checked for every output before the
// music is decoded and before the first pass, the same way on every system (the names through
// std::filesystem in UTF-8, so a '\' separator and a folder of any script count on Windows).
//
// One rule for every output: the folder an output goes into must exist; tessora-render makes
// the folder --png names when it is missing, never a missing folder above it.
#pragma once

#include <string>

namespace tessora {

// For a file output (--raw, --video, --contact-sheet): "" when `path` may be written, else the
// reason as the end of a sentence: "it is a directory", "its directory 'DIR' does not exist",
// "'DIR' is not a directory", "its directory 'DIR' cannot be written (REASON)". An existing
// file that is not a regular file or a directory (a pipe, a device) passes: it is written in
// place by the outputs that can.
std::string file_destination_problem(const std::string& path);

// For --png's folder `dir`: "" when it is a directory that can be written, or is missing in a
// folder that exists and can be written; else the reason, worded as for a file, or "it is not a
// directory".
std::string folder_destination_problem(const std::string& dir);

}  // namespace tessora
