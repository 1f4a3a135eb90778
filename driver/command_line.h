// The intro's command-line options and their parser (CLI11); used by the entry point and the driver
// tests.
//
// Every option only changes where the run starts from; without options the run is the designed one:
//   --windowed     the full-screen option starts off (a 640 x 480 window)
//   --mute         the sound option starts off (nothing heard; the spectrum still follows the
//   music)
//   --music FILE   play FILE in place of tess.ogg (no search for tess.ogg then)
//   --no-launcher  start at once, as if the launcher's button had been clicked
//   --exact-flashes  no flash limiter (flash_limiter.h): every flash the trigger fires
//   --help, -h     print the help and exit 0;  --version: print the version and exit 0
// A repeated --music keeps its last value. Anything else is a usage error: one line saying what is
// wrong, then the usage line, and exit code 2.
#pragma once

#include <string>
#include <vector>

#include "driver/play_intro.h"

namespace tessora {

inline constexpr int kExitUsageError = 2;  // bad options

struct CommandLine {
    enum class Action { run, help, version, usage_error };
    Action action = Action::run;
    IntroStart start;   // the options' starting values (run only); start.music stays empty
    std::string music;  // --music FILE, or "" to look for tess.ogg
    std::string text;   // help: the help text; version: the version line; usage_error: the
                        // error and the usage line; each line ends with a newline
};

// Parses argv[1 .. argc - 1]. argv[0] is not read: the messages name the program "tessora".
CommandLine parse_command_line(int argc, const char* const* argv);

// Parses the program's arguments without the program's name (platform::program_arguments).
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// "usage: tessora [--windowed] [--mute] [--music FILE] [--no-launcher] [--exact-flashes] [--help]
// [--version]\n" on one line
std::string usage_line();

}  // namespace tessora
