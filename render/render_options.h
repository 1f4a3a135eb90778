// Command-line options of tessora-render and their parser; used by its main and by the tests.
//
// The options are a table (render_options.cpp) read by CLI11: to add one, add a field here and a
// row there. Both "--name value" and "--name=value" are accepted; a repeated option keeps its last
// value; a flag takes no value.
#pragma once

#include <cstdint>
#include <string>

#include "driver/frame_pass.h"
#include "render/ffmpeg_command.h"

namespace tessora {

enum class SpectrumKind {
    // the default: the music of "tess.ogg" in the working directory, else silent (with a warning)
    automatic,
    silent,  // all zero for the whole run
    file,    // 1024 little-endian float32 values per pass from spectrum_path
    music,   // the analysis of music_path's decoded samples at each pass's elapsed time
};

// Whether the run's frames pass through the flash limiter (driver/flash_limiter.h).
enum class FlashChoice {
    // the default: limited when the run writes a video (someone will watch it), else exact
    automatic,
    exact,    // --exact-flashes: every flash the trigger fires
    limited,  // --limit-flashes: at most three flashes in any second, whatever the outputs
};

struct RenderOptions {
    std::int32_t fps = kDefaultPassesPerSecond;  // passes per second, >= 1: elapsed_of_pass(n, fps)
    std::int64_t frames = -1;  // passes to render, >= 0; -1: until elapsed reaches 118000 ms
    SpectrumKind spectrum = SpectrumKind::automatic;
    std::string spectrum_path;  // with SpectrumKind::file
    std::string music_path;     // with SpectrumKind::music
    std::string raw_path;       // "" none, "-" standard output, else a file (replaced)
    std::string png_dir;        // "" none, else a directory (created when missing)
    std::string video_path;     // "" none, else a .mp4, .webm or .mkv file (replaced), by ffmpeg
    VideoShape video_shape;     // with video_path: --scale N (1..6) and --frame 16:9
    std::string contact_sheet_path;  // "" none, else a PNG file of frames across the run
    std::int64_t every = 1;          // with png_dir: passes 0, K, 2K, ... are written, K >= 1
    BarFlags bars;                   // starting bar flags: top on, bottom off
    FlashChoice flashes = FlashChoice::automatic;
    bool help = false;     // --help: print the usage and exit 0
    bool version = false;  // --version: print the version and exit 0

    // Whether the frames pass through the flash limiter. One run has one set of frames: with a
    // video, its data outputs (--raw, --png, --contact-sheet) are the video's frames.
    bool limits_flashes() const {
        return flashes == FlashChoice::limited ||
               (flashes == FlashChoice::automatic && !video_path.empty());
    }

    // Whether any frame goes anywhere (else the run prints its pass count and time per pass).
    bool has_output() const {
        return !raw_path.empty() || !png_dir.empty() || !video_path.empty() ||
               !contact_sheet_path.empty();
    }
};

enum class ParseResult { ok, usage_error };

// Parses argv[1 .. argc - 1] into `options` (which starts at its defaults). On a usage error,
// `error` holds one line without the program name or a trailing newline.
ParseResult parse_render_options(int argc, const char* const* argv, RenderOptions& options,
                                 std::string& error);

// The usage text in the layout both programs share (driver/help_text.h), ending with a newline.
std::string render_usage(const std::string& program);

// "tessora-render 1.0.0\n"
std::string render_version_line();

}  // namespace tessora
