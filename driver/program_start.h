// The intro's program as every port's entry point runs it (platform/sdl/sdl_main.cpp,
// platform/win32/win32_main.cpp, platform/null/null_main.cpp): the entry point gathers its port's
// services in an IntroPort and calls run_program, which answers --help, --version and bad options
// before any service starts, finds the music, and runs the intro once.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/play_intro.h"

namespace tessora {

// The services of one port, made when the command line asks for a run.
class IntroPort {
  public:
    // Makes the port's services for a run over `state` (whose font draws the SDL launcher's
    // captions, for one). Called once, after the interrupt handler is in place; the services stay
    // valid while the port lives, and the port's destructor takes them down.
    virtual IntroServices open_services(IntroState& state) = 0;

  protected:
    ~IntroPort() = default;
};

// The whole program: `arguments` (argv[1 ..] in UTF-8, port/file_names.h) answered without a run
// (help, version, usage errors: see answer_without_running, on the standard streams), or else the
// music found (--music, or tess.ogg in the working directory, beside the program, in the data
// directory: music_search.h), Ctrl-C and termination requests caught (port/interrupt_flag.h), and
// the intro run once over the services `port` opens, with a run state that lives until the process
// ends. Returns the process's exit code (play_intro's after a run).
int run_program(const std::vector<std::string>& arguments, IntroPort& port);

// For help and version: writes line.text to `out` and returns 0. For a usage error: writes it to
// `err` and returns kExitUsageError. For a run: writes nothing and returns -1. The streams are
// borrowed.
int answer_without_running(const CommandLine& line, std::FILE* out, std::FILE* err);

// The run's start: the parsed options, with the music --music named or else the first of `places`
// (directories, "" for the working directory) where `is_file` finds tess.ogg (see music_search.h).
IntroStart start_of_run(const CommandLine& line, const std::vector<std::string>& places,
                        const std::function<bool(const std::string&)>& is_file);

}  // namespace tessora
