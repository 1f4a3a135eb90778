// Where the intro finds tess.ogg: the working directory, else beside the program, else the
// installed data directory; used by the entry point.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessora {

struct MusicSearch {
    std::string path;      // the file to open: the first place that has it, else the bare name
    std::string searched;  // the places looked in, in order, as "A, B, C" (for the note)
};

// Looks for `name` in each of `directories` in turn ("" stands for the working directory, where
// the bare name is opened, as the intro always did). `is_file` says whether a path names a
// regular file (borrowed for the call). When no directory has it, path is the bare name, so the
// audio library fails on it exactly as before and the run goes on silent.
MusicSearch find_music(const std::string& name, const std::vector<std::string>& directories,
                       const std::function<bool(const std::string&)>& is_file);

}  // namespace tessora
