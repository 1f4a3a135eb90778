// What the intro's entry points (platform/sdl/sdl_main.cpp, platform/win32/win32_main.cpp) do with
// their command line before any platform service starts: answer --help, --version and bad options,
// and find the music.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/play_intro.h"

namespace tessora {

// For help and version: writes line.text to `out` and returns 0. For a usage error: writes it to
// `err` and returns kExitUsageError. For a run: writes nothing and returns -1. The streams are
// borrowed.
int answer_without_running(const CommandLine& line, std::FILE* out, std::FILE* err);

// The run's start: the parsed options, with the music --music named or else the first of `places`
// (directories, "" for the working directory) where `is_file` finds tess.ogg (see music_search.h).
IntroStart start_of_run(const CommandLine& line, const std::vector<std::string>& places,
                        const std::function<bool(const std::string&)>& is_file);

}  // namespace tessora
