// Renders the intro into tessora-render's outputs (see render_intro.h).
#include "render/render_intro.h"

#include <cerrno>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "driver/intro_state.h"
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

// One run of tessora-render, in the order its steps take: check, decode the music, open the
// outputs, render the passes, put the outputs in place. Each step returns exit_success to go on,
// else the run's exit code, having reported why and removed what the run made.
class RenderJob {
  public:
    RenderJob(const RenderOptions& options, const std::vector<std::string>& music_places)
        : options_(options), music_places_(music_places), passes_(passes_of_run(options)) {}

    // Everything that can be checked is checked before any work, and before anything is made.
    int check();
    // The music: decoded in full. Music the user named that gives nothing is refused; what
    // cannot be used of a file found by the search, or of a damaged one, is said in one line and
    // the run goes on.
    int load_spectrum();
    // The outputs, now that the run will take place.
    int open_outputs();
    int render_passes();
    // Every output complete under its temporary names first; only then are they put in place.
    int finish();

  private:
    // Ctrl-C or SIGTERM: each output keeps what stands on its own (PngOutput::interrupt).
    int interrupted();
    // A step blocked on a pipe or a FIFO (an open, a read, a write) fails early when the signal
    // arrives: a failure then is the interrupt.
    int fail(const std::string& message);
    // Standard output's reader has gone (| head): the run ends quietly, as a filter does, and the
    // other outputs, unfinished, are removed.
    int reader_gone();
    bool write_frame(std::int64_t n, const IntroState& intro);

    const RenderOptions& options_;
    const std::vector<std::string>& music_places_;
    const std::int64_t passes_;
    std::string error_;
    Outputs outputs_;
    std::int64_t passes_done_ = 0;  // for the report of an interrupt
    std::unique_ptr<SpectrumSource> spectrum_;
    std::unique_ptr<VideoOutput> video_;
    std::string music_path_;
    std::unique_ptr<DecodedMusic> music_ = std::make_unique<DecodedMusic>();
    // Where someone will watch the frames, at most three flashes in any second
    // (flash_limiter.h).
    FlashLimiter limiter_;
    double busy_ms_ = 0.0;
};

int RenderJob::interrupted() {
    std::string kept = "nothing kept";
    if (outputs_.interrupt() > 0) {
        kept = options_.raw_path.empty() && options_.video_path.empty()
                   ? "the PNG frames written are kept"
                   : "the PNG frames written are kept, nothing else";
    }
    report("interrupted after " + std::to_string(passes_done_) + " passes; " + kept);
    return exit_interrupted;
}

int RenderJob::fail(const std::string& message) {
    if (interrupt_requested()) {
        return interrupted();
    }
    outputs_.abandon();
    report(message);
    return exit_io_error;
}

int RenderJob::reader_gone() {
    outputs_.abandon();
    return exit_output_closed;
}

int RenderJob::check() {
    if (options_.spectrum == SpectrumKind::file) {
        spectrum_ = FileSpectrum::open(options_.spectrum_path, error_);
        if (!spectrum_) {
            return fail(error_);
        }
    }
    if (const int code = check_destinations(options_, passes_, error_); code != exit_success) {
        if (code == exit_io_error) {
            return fail(error_);
        }
        report(error_);
        return code;
    }
    if (!options_.video_path.empty()) {
        video_ = VideoOutput::prepare(options_.video_path, options_.fps, passes_,
                                      options_.video_shape, error_);
        if (!video_) {
            return fail(error_);
        }
    }
    return exit_success;
}

int RenderJob::load_spectrum() {
    music_path_ = music_of_run(options_, music_places_);
    if (music_path_.empty()) {
        if (!spectrum_) {
            spectrum_ = std::make_unique<SilentSpectrum>();
        }
        return exit_success;
    }
    // Decoded as far as the run reaches: the last pass's window ends before passes / fps
    // seconds, and so does the sound track.
    const std::int64_t reach = passes_ * kCaptureAudioRate / options_.fps + 2;
    const std::string warning = load_music(music_path_, *music_, reach);
    if (interrupt_requested()) {
        return interrupted();  // decoding a long file is the longest step before the passes
    }
    const bool nothing = !music_->loaded() || music_->frames() == 0;
    if (nothing && options_.spectrum == SpectrumKind::music) {
        const std::size_t end = warning.rfind(kWithoutMusic);
        return fail(end == std::string::npos ? warning : warning.substr(0, end));
    }
    if (!warning.empty()) {
        report(warning);
    }
    spectrum_ = std::make_unique<MusicSpectrum>(*music_);
    return exit_success;
}

int RenderJob::open_outputs() {
    if (!options_.raw_path.empty()) {
        std::unique_ptr<RawOutput> raw = RawOutput::open(options_.raw_path, error_);
        if (!raw) {
            return fail(error_);
        }
        outputs_.add(std::move(raw));
    }
    if (!options_.png_dir.empty()) {
        std::unique_ptr<PngOutput> png = PngOutput::open(options_.png_dir, options_.every, error_);
        if (!png) {
            return fail(error_);
        }
        outputs_.add(std::move(png));
    }
    if (!options_.contact_sheet_path.empty()) {
        auto sheet = ContactSheetOutput::open(options_.contact_sheet_path, passes_, error_);
        if (!sheet) {
            return fail(error_);
        }
        outputs_.add(std::move(sheet));
    }
    if (video_) {
        VideoOutput* const started = video_.get();
        outputs_.add(std::move(video_));
        // A video has a sound track exactly when the run has music: what decoded, silence for
        // the rest.
        if (!started->start(music_path_.empty() ? nullptr : &music_->stereo(), error_)) {
            return fail(error_);
        }
    }
    if (interrupt_requested()) {
        return interrupted();
    }
    return exit_success;
}

// Hands the frame of pass `n` to every output, stopping at the first that fails.
bool RenderJob::write_frame(std::int64_t n, const IntroState& intro) {
    for (const auto& output : outputs_.list()) {
        if (!output->write(n, intro.buffers.frame, error_)) {
            return false;
        }
    }
    return true;
}

// Start-up, as the intro makes it: options at their defaults (bars as given), the images
// decoded, the font prepared, the swarm initialised; then every pass, written to every output.
int RenderJob::render_passes() {
    auto intro = std::make_unique<IntroState>();  // about 2.5 MiB, so on the heap
    intro->start();
    FlashLimiter* const flash_limiter = options_.limits_flashes() ? &limiter_ : nullptr;

    ProgressBar progress(passes_);
    for (std::int64_t n = 0; n < passes_; ++n) {
        const std::int32_t elapsed = elapsed_of_pass(n, options_.fps);
        if (!spectrum_->fetch(n, elapsed, intro->buffers.spectrum, error_)) {
            // A read blocked on a pipe returns early when the signal arrives.
            progress.clear();
            if (interrupt_requested()) {
                passes_done_ = n;
                return interrupted();
            }
            return fail(error_);
        }
        const auto start = std::chrono::steady_clock::now();
        intro->pass(elapsed, options_.bars, flash_limiter);
        busy_ms_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        const bool written = write_frame(n, *intro);
        if (interrupt_requested()) {
            progress.clear();
            passes_done_ = n + 1;
            return interrupted();
        }
        if (!written) {
            progress.clear();
            return outputs_.reader_gone() ? reader_gone() : fail(error_);
        }
        progress.update(n + 1);
    }
    progress.clear();
    passes_done_ = passes_;
    return exit_success;
}

int RenderJob::finish() {
    for (const auto& output : outputs_.list()) {
        if (!output->finish(error_)) {
            return outputs_.reader_gone() ? reader_gone() : fail(error_);
        }
    }
    if (!outputs_.put_in_place(error_)) {
        return fail(error_);
    }
    if (limiter_.refused() > 0) {
        report("the flash limiter held back " + std::to_string(limiter_.refused()) +
               " flashes to keep to three in any second (--exact-flashes renders them all)");
    }
    if (!options_.has_output()) {
        std::printf("%lld passes, %.3f ms per pass\n", static_cast<long long>(passes_),
                    passes_ > 0 ? busy_ms_ / static_cast<double>(passes_) : 0.0);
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

int render_intro(const RenderOptions& options, const std::vector<std::string>& music_places) {
    RenderJob job(options, music_places);
    int code = job.check();
    if (code == exit_success) code = job.load_spectrum();
    if (code == exit_success) code = job.open_outputs();
    if (code == exit_success) code = job.render_passes();
    if (code == exit_success) code = job.finish();
    return code;
}

}  // namespace tessora
