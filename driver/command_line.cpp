// The intro's command-line parser over CLI11; see command_line.h.
#include "driver/command_line.h"

#include <CLI/CLI.hpp>

#include "driver/help_text.h"

#ifndef TESSORA_VERSION
// Stands in when the build defines no version, so --version then prints "tessora unknown".
#define TESSORA_VERSION "unknown"
#endif

namespace tessora {
namespace {

// Each option's line of help, given to CLI11 and to the help text alike.
constexpr const char* kWindowedHelp = "run in a 640 x 480 window instead of full-screen";
constexpr const char* kMuteHelp = "no sound; the picture still follows the music";
constexpr const char* kMusicHelp =
    "play FILE (FLAC, MP3, Ogg Opus, Ogg Vorbis or WAV, told by its content) instead of tess.ogg";
constexpr const char* kNoLauncherHelp = "start at once, without the launcher";
constexpr const char* kExactFlashesHelp =
    "every flash the music triggers, even more than three a second (warning: with music other "
    "than tess.ogg, or none, the picture can strobe)";

// What --help prints.
std::string intro_help(const std::string& description) {
    // These rows are written by hand, not read from the CLI11 app: an option added in
    // parse_command_line also needs a row here and a word in usage_line.
    return help_text(
        "tessora", description,
        {
            {"--windowed", "", kWindowedHelp},
            {"--mute", "", kMuteHelp},
            {"--music", "FILE", kMusicHelp},
            {"--no-launcher", "", kNoLauncherHelp},
            {"--exact-flashes", "", kExactFlashesHelp},
            {"-h, --help", "", "print this help and exit"},
            {"--version", "", "print the version and exit"},
        },
        {"Without --music the music is tess.ogg from the working directory, else from beside "
         "the program, else from the installed data directory.",
         "Keys while it runs: Esc ends it, Up and Down switch the letterbox bands."},
        "0 after a run, 1 when the launcher is closed, 2 for bad options, 130 when Ctrl-C, "
        "SIGTERM or SIGHUP ended the run.");
}

}  // namespace

std::string usage_line() {
    return "usage: tessora [--windowed] [--mute] [--music FILE] [--no-launcher] [--exact-flashes] "
           "[--help] [--version]\n";
}

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    // The name fills argv[0], which the other overload skips: {"--mute"} becomes {"tessora",
    // "--mute"} with argc 2. The pointers are borrowed from `arguments`, which outlives the call.
    std::vector<const char*> argv = {"tessora"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine result;
    bool windowed = false;
    bool mute = false;
    bool no_launcher = false;
    bool exact_flashes = false;

    CLI::App app{
        "A real-time audiovisual intro: 118 seconds of a line swarm that follows its music.",
        "tessora"};
    app.set_version_flag("--version", std::string("tessora ") + TESSORA_VERSION);
    app.add_flag("--windowed", windowed, kWindowedHelp);
    app.add_flag("--mute", mute, kMuteHelp);
    // CLI11 by default rejects a repeated single-value option; with TakeLast, "--music a --music
    // b" gives b.
    app.add_option("--music", result.music, kMusicHelp)
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->check([](const std::string& value) {
            // To CLI11 an empty string means the value is valid, other text is the error. An empty
            // name is refused because an empty result.music already means "look for tess.ogg".
            return value.empty() ? std::string("needs a file name") : std::string();
        });
    app.add_flag("--no-launcher", no_launcher, kNoLauncherHelp);
    app.add_flag("--exact-flashes", exact_flashes, kExactFlashesHelp);

    // CLI11 skips argv[0]; a process started without one has no words to read.
    static const char* const kNoWords[] = {"tessora"};
    // With argc 0 or a null argv the parser gets kNoWords and a count of 1, which holds no
    // options, so the result is a default run.
    const bool has_words = argc > 0 && argv != nullptr;
    try {
        // CLI11 reports help, version and errors by throwing. The first two exceptions derive from
        // ParseError, so their handlers must stay ahead of its own, or --help would end as a usage
        // error.
        app.parse(has_words ? argc : 1, has_words ? argv : kNoWords);
    } catch (const CLI::CallForHelp&) {
        result.action = CommandLine::Action::help;
        result.text = intro_help(app.get_description());
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.action = CommandLine::Action::version;
        // what() carries the string given to set_version_flag, which has no newline.
        result.text = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        result.action = CommandLine::Action::usage_error;
        result.text = std::string("tessora: ") + e.what() + "\n" + usage_line();
        return result;
    }
    // Reached only when parsing succeeded; the other actions leave `start` at its defaults. Each
    // flag turns something off, so it is inverted: without options all four fields become true.
    result.start.fullscreen = !windowed;
    result.start.sound = !mute;
    result.start.launcher = !no_launcher;
    result.start.limit_flashes = !exact_flashes;
    return result;
}

}  // namespace tessora
