// Whether a place can take one of tessora-render's outputs: checked for every output before the
// music is decoded and before the first pass, the same way on every system (the names through
// std::filesystem in UTF-8, so a '\' separator and a folder of any script count on Windows).
//
// One rule for every output: the folder an output goes into must exist; tessora-render makes
// the folder --png names when it is missing, never a missing folder above it.
#pragma once

#include <string>

namespace tessora {

// For a file to be made at `path` (Destination::examine, destination.h): "" when its folder
// exists and takes new files, else the reason as the end of a sentence: "its directory 'DIR' does
// not exist", "'DIR' is not a directory", "its directory 'DIR' cannot be written (REASON)".
std::string directory_problem(const std::string& path);

// For --png's folder `dir`: "" when it is a directory that can be written, or is missing in a
// folder that exists and can be written; else the reason, worded as for a file, or "it is not a
// directory".
std::string folder_destination_problem(const std::string& dir);

}  // namespace tessora
