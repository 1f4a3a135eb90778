// The render loop of tessora-render (see render_run.h).
#include "render/render_run.h"

#include <cerrno>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "driver/intro_run.h"
#include "driver/music_search.h"
#include "render/contact_sheet.h"
#include "render/ffmpeg_command.h"
#include "render/frame_outputs.h"
#include "port/file_names.h"
#include "port/interrupt_flag.h"
#include "render/music_file.h"
#include "render/output_checks.h"
#include "render/progress_bar.h"
#include "render/spectrum_source.h"
#include "render/video_output.h"

namespace tessora {
namespace {

void report(const std::string& message) {
    std::fprintf(stderr, "tessora-render: %s\n", message.c_str());
}

// The outputs of a run, abandoned together when anything fails.
class Outputs {
  public:
    ~Outputs() { abandon(); }
    void add(std::unique_ptr<FrameOutput> output) { list_.push_back(std::move(output)); }
    const std::vector<std::unique_ptr<FrameOutput>>& list() const { return list_; }
    void abandon() {
        for (auto& output : list_) {
            output->abandon();
        }
        list_.clear();
    }
    // Interrupted: each output keeps what stands on its own (PngOutput::interrupt). Returns the
    // number of files kept.
    std::size_t interrupt() {
        std::size_t kept = 0;
        for (auto& output : list_) {
            kept += output->interrupt();
        }
        list_.clear();
        return kept;
    }
    // After every output has finished: all put in place, or none. False with `error` set when
    // one cannot be: the outputs before it are given back as they were.
    bool put_in_place(std::string& error) {
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (!list_[i]->put_in_place(error)) {
                for (std::size_t j = i + 1; j-- > 0;) {
                    list_[j]->restore();
                }
                return false;
            }
        }
        for (auto& output : list_) {
            output->settle();
        }
        list_.clear();
        return true;
    }
    // Whether a write failed because standard output's reader has gone.
    bool reader_gone() const {
        for (const auto& output : list_) {
            if (output->reader_gone()) return true;
        }
        return false;
    }

  private:
    std::vector<std::unique_ptr<FrameOutput>> list_;
};

// The music the run takes: --music's file, or tess.ogg where the search finds it when nothing was
// said; "" for a silent run (a default run without tess.ogg says so, and where it looked).
std::string music_of_run(const RenderOptions& options, const std::vector<std::string>& places) {
    if (options.spectrum == SpectrumKind::music) {
        return options.music_path;
    }
    if (options.spectrum != SpectrumKind::automatic) {
        return "";
    }
    const MusicSearch search = find_music(kMusicFileName, places, platform::is_regular_file);
    if (search.found) {
        return search.path;
    }
    report(music_not_found(search) +
           ": rendering without music (--music FILE names one, --silent keeps quiet)");
    return "";
}

// One output's destination, examined before anything is made, by the option that names it.
struct NamedDestination {
    std::string option;
    std::unique_ptr<Destination> destination;
};

// Examines `path` as the destination `what` ("cannot write raw frames to") names; false with
// `error` set when it cannot take the output.
bool examine_into(std::vector<NamedDestination>& named, const char* option, const std::string& path,
                  const std::string& what, std::string& error) {
    auto destination = std::make_unique<Destination>();
    if (const std::string problem = destination->examine(path); !problem.empty()) {
        error = what + " '" + path + "': " + problem;
        return false;
    }
    named.push_back({option, std::move(destination)});
    return true;
}

// Every output's place, checked before the music is decoded and before anything is made: each
// must take its output (exit_io_error), and no two may name one file (exit_usage_error). Returns
// exit_success when all is well, else the exit code with `error` set.
int check_destinations(const RenderOptions& options, std::int64_t passes, std::string& error) {
    std::vector<NamedDestination> named;
    if (!options.raw_path.empty() &&
        !examine_into(named, "--raw", options.raw_path, "cannot write raw frames to", error)) {
        return exit_io_error;
    }
    if (!options.png_dir.empty()) {
        if (const std::string problem = folder_destination_problem(options.png_dir);
            !problem.empty()) {
            error = "cannot write PNG frames into '" + options.png_dir + "': " + problem;
            return exit_io_error;
        }
        // The frames of a folder that exists may meet files already there.
        std::error_code failure;
        if (std::filesystem::is_directory(platform::file_path(options.png_dir), failure)) {
            for (std::int64_t pass = 0; pass < passes; pass += options.every) {
                if (!examine_into(named, "--png", PngOutput::frame_path(options.png_dir, pass),
                                  "cannot write PNG frame", error)) {
                    return exit_io_error;
                }
            }
        }
    }
    if (!options.contact_sheet_path.empty() &&
        !examine_into(named, "--contact-sheet", options.contact_sheet_path,
                      "cannot write the contact sheet", error)) {
        return exit_io_error;
    }
    if (!options.video_path.empty() &&
        !examine_into(named, "--video", options.video_path, "cannot make the video", error)) {
        return exit_io_error;
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
        for (std::size_t j = i + 1; j < named.size(); ++j) {
            if (named[i].option == named[j].option ||
                !named[i].destination->same_file(*named[j].destination)) {
                continue;
            }
            error = named[i].option + " '" + named[i].destination->path() + "' and " +
                    named[j].option + " '" + named[j].destination->path() + "' name the same file";
            return exit_usage_error;
        }
    }
    return exit_success;
}

}  // namespace

std::int64_t passes_of_run(const RenderOptions& options) {
    if (options.frames >= 0) {
        return options.frames;
    }
    return passes_of_whole_run(options.fps);
}

int run_render(const RenderOptions& options, const std::vector<std::string>& music_places) {
    std::string error;
    const std::int64_t passes = passes_of_run(options);
    Outputs outputs;
    std::int64_t passes_done = 0;  // for the report of an interrupt
    // Ctrl-C or SIGTERM: each output keeps what stands on its own (PngOutput::interrupt).
    const auto interrupted = [&]() {
        std::string kept = "nothing kept";
        if (outputs.interrupt() > 0) {
            kept = options.raw_path.empty() && options.video_path.empty()
                       ? "the PNG frames written are kept"
                       : "the PNG frames written are kept, nothing else";
        }
        report("interrupted after " + std::to_string(passes_done) + " passes; " + kept);
        return exit_interrupted;
    };
    // A step blocked on a pipe or a FIFO (an open, a read, a write) fails early when the signal
    // arrives: a failure then is the interrupt.
    const auto fail = [&](const std::string& message) {
        if (interrupt_requested()) {
            return interrupted();
        }
        outputs.abandon();
        report(message);
        return exit_io_error;
    };

    // Standard output's reader has gone (| head): the run ends quietly, as a filter does, and the
    // other outputs, unfinished, are removed.
    const auto reader_gone = [&]() {
        outputs.abandon();
        return exit_output_closed;
    };

    // Everything that can be checked is checked before any work, and before anything is made.
    std::unique_ptr<SpectrumSource> spectrum;
    if (options.spectrum == SpectrumKind::file) {
        spectrum = FileSpectrum::open(options.spectrum_path, error);
        if (!spectrum) {
            return fail(error);
        }
    }
    if (const int code = check_destinations(options, passes, error); code != exit_success) {
        if (code == exit_io_error) {
            return fail(error);
        }
        report(error);
        return code;
    }
    std::unique_ptr<VideoOutput> video;
    if (!options.video_path.empty()) {
        video = VideoOutput::prepare(options.video_path, options.fps, passes, options.video_shape,
                                     error);
        if (!video) {
            return fail(error);
        }
    }

    // The music: decoded in full. Music the user named that gives nothing is refused; what
    // cannot be used of a file found by the search, or of a damaged one, is said in one line and
    // the run goes on.
    const std::string music_path = music_of_run(options, music_places);
    auto music = std::make_unique<DecodedMusic>();
    if (!music_path.empty()) {
        // Decoded as far as the run reaches: the last pass's window ends before passes / fps
        // seconds, and so does the sound track.
        const std::int64_t reach = passes * kCaptureAudioRate / options.fps + 2;
        std::string warning = load_music(music_path, *music, reach);
        if (interrupt_requested()) {
            return interrupted();  // decoding a long file is the longest step before the passes
        }
        const bool nothing = !music->loaded() || music->frames() == 0;
        if (nothing && options.spectrum == SpectrumKind::music) {
            const std::size_t end = warning.rfind(kWithoutMusic);
            return fail(end == std::string::npos ? warning : warning.substr(0, end));
        }
        if (!warning.empty()) {
            report(warning);
        }
        spectrum = std::make_unique<MusicSpectrum>(*music);
    } else if (!spectrum) {
        spectrum = std::make_unique<SilentSpectrum>();
    }

    // The outputs, now that the run will take place.
    if (!options.raw_path.empty()) {
        std::unique_ptr<RawOutput> raw = RawOutput::open(options.raw_path, error);
        if (!raw) {
            return fail(error);
        }
        outputs.add(std::move(raw));
    }
    if (!options.png_dir.empty()) {
        std::unique_ptr<PngOutput> png = PngOutput::open(options.png_dir, options.every, error);
        if (!png) {
            return fail(error);
        }
        outputs.add(std::move(png));
    }
    if (!options.contact_sheet_path.empty()) {
        auto sheet = ContactSheetOutput::open(options.contact_sheet_path, passes, error);
        if (!sheet) {
            return fail(error);
        }
        outputs.add(std::move(sheet));
    }
    if (video) {
        VideoOutput* const started = video.get();
        outputs.add(std::move(video));
        // A video has a sound track exactly when the run has music: what decoded, silence for
        // the rest.
        if (!started->start(music_path.empty() ? nullptr : &music->stereo(), error)) {
            return fail(error);
        }
    }
    if (interrupt_requested()) {
        return interrupted();
    }

    // Start-up, as the intro makes it: options at their defaults (bars as given), the images
    // decoded, the font prepared, the swarm initialised. About 2.5 MiB, so on the heap.
    auto intro = std::make_unique<IntroRun>();
    intro->start();

    // Where someone will watch the frames, at most three flashes in any second (flash_limiter.h).
    FlashLimiter limiter;
    FlashLimiter* const flash_limiter = options.limits_flashes() ? &limiter : nullptr;

    ProgressBar progress(passes);
    double busy_ms = 0.0;
    for (std::int64_t n = 0; n < passes; ++n) {
        const std::int32_t elapsed = elapsed_of_pass(n, options.fps);
        if (!spectrum->fetch(n, elapsed, intro->buffers.spectrum, error)) {
            // A read blocked on a pipe returns early when the signal arrives.
            if (interrupt_requested()) {
                progress.clear();
                passes_done = n;
                return interrupted();
            }
            progress.clear();
            return fail(error);
        }
        const auto start = std::chrono::steady_clock::now();
        intro->pass(elapsed, options.bars, flash_limiter);
        busy_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        bool written = true;
        for (const auto& output : outputs.list()) {
            if (!output->write(n, intro->buffers.frame, error)) {
                written = false;
                break;
            }
        }
        if (interrupt_requested()) {
            progress.clear();
            passes_done = n + 1;
            return interrupted();
        }
        if (!written) {
            progress.clear();
            return outputs.reader_gone() ? reader_gone() : fail(error);
        }
        progress.update(n + 1);
    }
    progress.clear();
    passes_done = passes;
    // Every output complete under its temporary names first; only then are they put in place.
    for (const auto& output : outputs.list()) {
        if (!output->finish(error)) {
            return outputs.reader_gone() ? reader_gone() : fail(error);
        }
    }
    if (!outputs.put_in_place(error)) {
        return fail(error);
    }
    if (limiter.refused() > 0) {
        report("the flash limiter held back " + std::to_string(limiter.refused()) +
               " flashes to keep to three in any second (--exact-flashes renders them all)");
    }
    if (!options.has_output()) {
        std::printf("%lld passes, %.3f ms per pass\n", static_cast<long long>(passes),
                    passes > 0 ? busy_ms / static_cast<double>(passes) : 0.0);
    }
    return exit_success;
}

}  // namespace tessora
