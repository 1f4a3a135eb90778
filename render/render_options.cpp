// The option table of tessora-render and its parser over CLI11.
#include "render/render_options.h"

#include <CLI/CLI.hpp>

#include "driver/help_text.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#ifndef TESSORA_VERSION
// Used when the build passes no version of its own; render_version_line() then gives
// "tessora-render unknown".
#define TESSORA_VERSION "unknown"
#endif

namespace tessora {
namespace {

// Parses a whole decimal integer in [low, high].
bool parse_integer(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value) {
    // strtoll alone would read an empty text as 0, which --frames would accept, and would skip a
    // leading space and take a plus sign. A minus sign goes through to the range check below.
    if (text == nullptr || *text == '\0' || *text == ' ' || *text == '+') {
        return false;
    }
    // strtoll reports overflow through errno and leaves it alone on success, so an old error still
    // standing there would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // `end` stands on the first character that was not read: "60x" stops at the x and "1.5" at the
    // point, so both are refused. `value` is not touched on failure, which matters because
    // --frames and --every pass their option field directly.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// Only the exact lower-case words count; for anything else `value` keeps what it had, so a refused
// bar option leaves its default standing.
bool parse_switch(const char* text, bool& value) {
    if (std::strcmp(text, "on") == 0) {
        value = true;
        return true;
    }
    if (std::strcmp(text, "off") == 0) {
        value = false;
        return true;
    }
    return false;
}

// One row serves three readers: declare_options() declares it to CLI11, parse_render_options()
// calls its `apply`, and render_usage() prints it. The lambdas capture nothing, which is what lets
// them convert to a plain function pointer.
struct OptionRow {
    const char* name;        // with the leading "--"
    const char* value_name;  // nullptr for a flag without a value
    const char* help;
    // Applies the option; on a bad value returns false with `error` set.
    bool (*apply)(RenderOptions& options, const char* value, std::string& error);
};

// The upper limit of both --frames and --every. Their messages spell the number out as 2147483647,
// so a change here has to be made there too.
constexpr std::int64_t kMaxPasses = std::numeric_limits<std::int32_t>::max();

// Rows are applied in this order, whatever the order on the command line, and the help lists them
// in it as well. With two bad values, the error names the option whose row comes first.
const OptionRow kOptionTable[] = {
    {"--fps", "F", "passes per second of the timeline, a whole number >= 1 (default 60)",
     [](RenderOptions& o, const char* v, std::string& e) {
         // Parsed into a 64-bit local because the field has 32 bits; the limit of 1000000 makes
         // the narrowing below lossless.
         std::int64_t fps = 0;
         if (!parse_integer(v, 1, 1000000, fps)) {
             e = "--fps needs a whole number from 1 to 1000000, not '" + std::string(v) + "'";
             return false;
         }
         o.fps = static_cast<std::int32_t>(fps);
         return true;
     }},
    {"--frames", "N", "render N passes (default: until the elapsed time reaches 118000 ms)",
     [](RenderOptions& o, const char* v, std::string& e) {
         // 0 is accepted and gives a run without passes. A negative number is not, so the default
         // of -1 keeps its meaning of a whole run.
         if (!parse_integer(v, 0, kMaxPasses, o.frames)) {
             e = "--frames needs a whole number from 0 to 2147483647, not '" + std::string(v) + "'";
             return false;
         }
         return true;
     }},
    {"--music", "FILE",
     "the spectrum of the music at each pass's time, and its sound in --video (FLAC, MP3, "
     "Ogg Opus, Ogg Vorbis or WAV, told by its content)",
     [](RenderOptions& o, const char* v, std::string& e) {
         // An empty path has to stop here: music_of_run() would return it as it is, and
         // run_render() takes "" to mean a silent run.
         if (*v == '\0') {
             e = "--music needs a file name";
             return false;
         }
         o.spectrum = SpectrumKind::music;
         o.music_path = v;
         return true;
     }},
    {"--silent", nullptr, "all-zero spectrum in every pass, no sound",
     [](RenderOptions& o, const char*, std::string&) {
         o.spectrum = SpectrumKind::silent;
         o.spectrum_path.clear();
         o.music_path.clear();
         return true;
     }},
    {"--spectrum", "FILE",
     "1024 little-endian float32 bins per pass from FILE; zeros after its end",
     [](RenderOptions& o, const char* v, std::string& e) {
         if (*v == '\0') {
             e = "--spectrum needs a file name";
             return false;
         }
         o.spectrum = SpectrumKind::file;
         o.spectrum_path = v;
         o.music_path.clear();
         return true;
     }},
    {"--raw", "FILE|-",
     "write every frame as 640x480 little-endian uint32 words, replacing FILE (- : standard "
     "output; a device or pipe is written into)",
     [](RenderOptions& o, const char* v, std::string& e) {
         // In RenderOptions an empty path means that the output is not wanted, so accepting one
         // would drop the output without a word. The other output options refuse it for the same
         // reason.
         if (*v == '\0') {
             e = "--raw needs a file name or -";
             return false;
         }
         o.raw_path = v;
         return true;
     }},
    {"--png", "DIR", "write frames as DIR/frame-NNNNNN.png (NNNNNN: the pass number)",
     [](RenderOptions& o, const char* v, std::string& e) {
         if (*v == '\0') {
             e = "--png needs a directory";
             return false;
         }
         o.png_dir = v;
         return true;
     }},
    {"--contact-sheet", "FILE", "write one PNG of 20 frames spread evenly across the run",
     [](RenderOptions& o, const char* v, std::string& e) {
         if (*v == '\0') {
             e = "--contact-sheet needs a file name";
             return false;
         }
         o.contact_sheet_path = v;
         return true;
     }},
    {"--video", "FILE",
     "encode the frames and the music with ffmpeg into FILE.mp4 (H.264, AAC) or FILE.webm (VP9, "
     "Opus) to share, or FILE.mkv (FFV1, FLAC: lossless) to keep",
     [](RenderOptions& o, const char* v, std::string& e) {
         // Only whether the ending is known matters here; the format found is dropped and the path
         // alone is kept.
         VideoFormat format{};
         if (!video_format_of(v, format)) {
             e = "--video needs a file name ending in .mp4, .webm or .mkv, not '" + std::string(v) +
                 "'";
             return false;
         }
         o.video_path = v;
         return true;
     }},
    {"--scale", "N",
     "with --video: each frame pixel becomes N x N pixels, 1 to 6 (default 1; 3 gives 1920 x 1440)",
     [](RenderOptions& o, const char* v, std::string& e) {
         std::int64_t scale = 0;
         // The 6 in the message is written out by hand and has to follow kMaxVideoScale.
         if (!parse_integer(v, 1, kMaxVideoScale, scale)) {
             e = "--scale needs a whole number from 1 to 6, not '" + std::string(v) + "'";
             return false;
         }
         o.video_shape.scale = static_cast<std::int32_t>(scale);
         return true;
     }},
    {"--frame", "4:3|16:9",
     "with --video: 16:9 adds black bars left and right (2560 x 1440 with --scale 3; default 4:3)",
     [](RenderOptions& o, const char* v, std::string& e) {
         if (std::strcmp(v, "16:9") == 0 || std::strcmp(v, "4:3") == 0) {
             // Both shapes are valid by now, so this one comparison decides: "4:3" stores false.
             // At --scale 3 the picture is 1920 x 1440, and 16:9 widens it to 1440 * 16 / 9 =
             // 2560.
             o.video_shape.widescreen = std::strcmp(v, "16:9") == 0;
             return true;
         }
         e = "--frame needs 4:3 or 16:9, not '" + std::string(v) + "'";
         return false;
     }},
    {"--every", "K", "with --png: write passes 0, K, 2K, ... (default 1)",
     [](RenderOptions& o, const char* v, std::string& e) {
         // The lower limit of 1 is needed because check_destinations() steps through the passes by
         // this number; with 0 its loop would not end. With 3, passes 0, 3, 6 and so on are
         // written.
         if (!parse_integer(v, 1, kMaxPasses, o.every)) {
             e = "--every needs a whole number from 1 to 2147483647, not '" + std::string(v) + "'";
             return false;
         }
         return true;
     }},
    {"--top-bar", "on|off", "starting state of the top letterbox bar (default on)",
     [](RenderOptions& o, const char* v, std::string& e) {
         if (!parse_switch(v, o.bars.top)) {
             e = "--top-bar needs on or off, not '" + std::string(v) + "'";
             return false;
         }
         return true;
     }},
    {"--bottom-bar", "on|off", "starting state of the bottom letterbox bar (default off)",
     [](RenderOptions& o, const char* v, std::string& e) {
         if (!parse_switch(v, o.bars.bottom)) {
             e = "--bottom-bar needs on or off, not '" + std::string(v) + "'";
             return false;
         }
         return true;
     }},
    {"--exact-flashes", nullptr,
     "no flash limiter with --video: every flash the music triggers (warning: with music other "
     "than tess.ogg, or none, the video can strobe)",
     [](RenderOptions& o, const char*, std::string&) {
         // Replaces the automatic choice, so limits_flashes() no longer looks at whether there is
         // a video. If --limit-flashes is given too, its later row overwrites this, and
         // combination_problem() then refuses the pair.
         o.flashes = FlashChoice::exact;
         return true;
     }},
    {"--limit-flashes", nullptr,
     "the flash limiter for every output: at most three flashes in any second (the default "
     "with --video only)",
     [](RenderOptions& o, const char*, std::string&) {
         o.flashes = FlashChoice::limited;
         return true;
     }},
    {"--help", nullptr, "print this help and exit",
     [](RenderOptions& o, const char*, std::string&) {
         o.help = true;
         return true;
     }},
    {"--version", nullptr, "print the version and exit",
     [](RenderOptions& o, const char*, std::string&) {
         o.version = true;
         return true;
     }},
};

// Sizes the arrays that run parallel to the table, so a new row gets its slots in `values` and
// `given` by itself.
constexpr std::size_t kRows = std::size(kOptionTable);

// Declares every row of the table to CLI11: a flag, or an option whose last value lands in
// values[row]; given[row] tells how often it was given.
void declare_options(CLI::App& app, std::array<std::string, kRows>& values,
                     std::array<CLI::Option*, kRows>& given) {
    // CLI11 gives each App a help flag of its own, which would clash with the table's row.
    app.set_help_flag();  // --help is a row of the table
    for (std::size_t i = 0; i < kRows; ++i) {
        const OptionRow& row = kOptionTable[i];
        const std::string names = std::string(row.name) == "--help" ? "-h,--help" : row.name;
        if (row.value_name == nullptr) {
            // CLI11 otherwise lets a flag carry a value, as in --silent=false. A flag's slot in
            // `values` stays empty.
            given[i] = app.add_flag(names, row.help)->disable_flag_override();
        } else {
            // CLI11 keeps a reference to values[i] and fills it during parse(), so the array must
            // live until then. TakeLast makes CLI11 let a repeated option through, which leaves it
            // to parse_render_options() to refuse it by count with its own message.
            given[i] = app.add_option(names, values[i], row.help)
                           ->type_name(row.value_name)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        }
    }
}

// The options that need or exclude others, once each has been applied; "" when they agree.
std::string combination_problem(CLI::App& app, const RenderOptions& options) {
    // Asks CLI11 and not the fields, because a value equal to the default looks like none: --every
    // 1 still needs --png. get_option() throws for a name that was not declared, so these names
    // must match rows of the table.
    const auto was_given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    if (was_given("--every") && options.png_dir.empty()) {
        return "--every needs --png";
    }
    // options.spectrum cannot show a conflict, since each of the three rows overwrites it and only
    // the last one applied remains. Hence the count of those given: --silent with --music makes 2.
    if (static_cast<int>(was_given("--silent")) + static_cast<int>(was_given("--spectrum")) +
            static_cast<int>(was_given("--music")) >
        1) {
        return "--music, --silent and --spectrum exclude each other";
    }
    if ((was_given("--scale") || was_given("--frame")) && options.video_path.empty()) {
        return std::string(was_given("--scale") ? "--scale" : "--frame") + " needs --video";
    }
    if (was_given("--exact-flashes") && was_given("--limit-flashes")) {
        return "--exact-flashes and --limit-flashes exclude each other";
    }
    // Only an explicit --frames 0 is caught; the default of -1 stands for the whole run and
    // passes.
    if (!options.video_path.empty() && options.frames == 0) {
        return "--video needs at least one frame";
    }
    return "";
}

}  // namespace

// Works in stages: CLI11 splits the words, the rows check and store the values, and the
// combinations are judged last. A failure in a later stage leaves `options` partly filled, so the
// caller should use it only after ParseResult::ok.
ParseResult parse_render_options(int argc, const char* const* argv, RenderOptions& options,
                                 std::string& error) {
    // CLI11 splits the words ("--name value", "--name=value", unknown options, missing values);
    // the table's rows check and apply the values, with their own messages.
    CLI::App app{"tessora-render", "tessora-render"};
    std::array<std::string, kRows> values;
    std::array<CLI::Option*, kRows> given{};
    declare_options(app, values, given);
    for (int i = 1; i < argc; ++i) {
        // Every word is compared, so "--" is refused even where it would stand as an option's
        // value.
        if (std::string(argv[i]) == "--") {  // CLI11 would take it as the end of the options
            error = "unexpected argument '--'";
            return ParseResult::usage_error;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Unknown options and missing values end here with CLI11's wording; no field of `options`
        // has been set yet.
        error = e.what();
        return ParseResult::usage_error;
    }
    for (std::size_t i = 0; i < kRows; ++i) {
        // Skipping options that were not given keeps their defaults; applying them would hand the
        // rows an empty text, which those that need a value refuse.
        if (given[i]->count() == 0) {
            continue;
        }
        // An option that takes one value takes it once: a second one would silently win.
        if (kOptionTable[i].value_name != nullptr && given[i]->count() > 1) {
            error = std::string(kOptionTable[i].name) + " was given more than once";
            return ParseResult::usage_error;
        }
        if (!kOptionTable[i].apply(options, values[i].c_str(), error)) {
            return ParseResult::usage_error;
        }
    }
    // Help and version win over conflicts between options, so --help --every 2 prints the help. A
    // bad value is still an error, as in --help --fps 0, because the loop above has already
    // refused it.
    if (options.help || options.version) {
        return ParseResult::ok;
    }
    const std::string problem = combination_problem(app, options);
    if (problem.empty()) {
        return ParseResult::ok;
    }
    error = problem;
    return ParseResult::usage_error;
}

std::string render_usage(const std::string& program) {
    std::vector<HelpRow> rows;
    for (const OptionRow& row : kOptionTable) {
        const std::string name = row.name;
        // The comma and space are for the reader; declare_options() gives CLI11 the same pair
        // without the space. A flag's null value_name becomes an empty text in the row.
        rows.push_back({name == "--help" ? "-h, --help" : name,
                        row.value_name != nullptr ? row.value_name : "", row.help});
    }
    return help_text(program, "Renders the intro's frames without a display or sound device.",
                     rows,
                     {"Without --music, --silent or --spectrum the music is tess.ogg from the "
                      "working directory, else from beside the program, else from the installed "
                      "data directory; without it the run is silent.",
                      "Outputs: a file (or a link's target) is replaced only when every output "
                      "has finished; a device or a pipe (/dev/null, a FIFO, NUL) is written into "
                      "and never replaced; --video into a device or a pipe takes .mkv or .webm "
                      "(an MP4 file is refused there). Two outputs naming one file is a usage "
                      "error."},
                     "0 success, 1 input or output error (also --music that gives no music), 2 "
                     "usage error, 130 interrupted (Ctrl-C, SIGTERM, SIGHUP), 141 standard output "
                     "closed by its reader (--raw - | head): the run stops quietly, as a filter "
                     "does.");
}

std::string render_version_line() {
    // Starting from a std::string is what makes the + work, as two string literals cannot be
    // added.
    return std::string("tessora-render ") + TESSORA_VERSION + "\n";
}

}  // namespace tessora
