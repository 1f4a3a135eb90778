// Where the intro and tessora-render find tess.ogg when no --music names a file: the working
// directory, else beside the program, else the installed data directory; one search and one
// message for both programs, used by their entry points.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessora {

inline constexpr const char* kMusicFileName = "tess.ogg";

struct MusicSearch {
    std::string path;      // the file to open: the first place that has it, else the bare name
    std::string searched;  // the places looked in, in order, as "A, B, C" (for the note)
    bool found = false;    // a place had it
};

// The places, in order: the working directory (""), `program_dir` (the folder of the running
// program; left out when ""), the data directory as reached from it (program_dir/../share/tessora
// for an installed program, whatever the prefix) and the data directory the build was configured
// with (PREFIX/share/tessora), when that is an absolute path on this system. A place already
// listed is not listed again.
std::vector<std::string> music_places(const std::string& program_dir);

// Looks for `name` in each of `directories` in turn ("" stands for the working directory, where
// the bare name is opened, as the intro always did). `is_file` says whether a path names a
// regular file (borrowed for the call). When no directory has it, path is the bare name, so the
// audio library fails on it exactly as before and the run goes on silent.
MusicSearch find_music(const std::string& name, const std::vector<std::string>& directories,
                       const std::function<bool(const std::string&)>& is_file);

// The words both programs use when the search found nothing: "tess.ogg was not found (looked in
// the working directory, A, B)".
std::string music_not_found(const MusicSearch& search);

}  // namespace tessora
