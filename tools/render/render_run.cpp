// The render loop of tessora-render (see render_run.h).
#include "tools/render/render_run.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/frame_pass.h"
#include "driver/intro_setup.h"
#include "tools/render/frame_outputs.h"
#include "tools/render/progress_bar.h"
#include "tools/render/spectrum_source.h"

namespace tessora {
namespace {

// Everything the intro keeps for a run (about 2.5 MiB, so it lives on the heap).
struct IntroState {
    IntroBuffers buffers{};
    BitmapFont font;
    LineSwarm swarm;
};

void report(const std::string& message) { std::fprintf(stderr, "tessora-render: %s\n", message.c_str()); }

}  // namespace

int32_t elapsed_of_pass(int64_t pass, int32_t fps) {
    // The product is formed in 64 bits and only the quotient is cut to 32. At 60 fps pass 1 gives
    // 1000 / 60 = 16 and pass 59 gives 983; dividing from the pass number each time keeps rounding
    // errors from adding up.
    return static_cast<int32_t>(static_cast<uint32_t>(pass * 1000 / fps));
}

int64_t passes_of_run(const RenderOptions& options) {
    // A negative count means none was given; 0 is a real request and yields a run without passes.
    if (options.frames >= 0) {
        return options.frames;
    }
    // The first n with n * 1000 / fps >= 118000 is n = 118 * fps.
    return static_cast<int64_t>(run_length_ms / 1000) * options.fps + 1;
}

// Opens the spectrum source and the outputs first, so a bad path ends the run before any start-up
// work. Each pass then fetches its spectrum, draws the frame and hands it to every output in turn.
// Any failure after an output has opened abandons them all.
int run_render(const RenderOptions& options) {
    std::string error;
    std::unique_ptr<SpectrumSource> spectrum;
    if (options.spectrum == SpectrumKind::file) {
        spectrum = FileSpectrum::open(options.spectrum_path, error);
        if (!spectrum) {
            report(error);
            return exit_io_error;
        }
    } else {
        spectrum = std::make_unique<SilentSpectrum>();
    }

    std::vector<std::unique_ptr<FrameOutput>> outputs;
    // Captures the list by reference, so outputs added later are covered too.
    const auto abandon_all = [&outputs] {
        for (auto& output : outputs) {
            output->abandon();
        }
    };
    if (!options.raw_path.empty()) {
        std::unique_ptr<RawOutput> raw = RawOutput::open(options.raw_path, error);
        if (!raw) {
            report(error);
            return exit_io_error;
        }
        outputs.push_back(std::move(raw));
    }
    if (!options.png_dir.empty()) {
        std::unique_ptr<PngOutput> png = PngOutput::open(options.png_dir, options.every, error);
        if (!png) {
            // The raw output may already be open at this point and has to be given up as well.
            abandon_all();
            report(error);
            return exit_io_error;
        }
        outputs.push_back(std::move(png));
    }

    // Start-up, as the intro makes it: options at their defaults (bars as given), the images
    // decoded, the font prepared, the swarm initialised.
    auto intro = std::make_unique<IntroState>();
    prepare_intro_assets(intro->buffers, intro->font);
    start_swarm(intro->swarm);

    const int64_t passes = passes_of_run(options);
    ProgressBar progress(passes);
    double busy_ms = 0.0;
    for (int64_t n = 0; n < passes; ++n) {
        const int32_t elapsed = elapsed_of_pass(n, options.fps);
        // The spectrum goes into the buffers before the pass that is given them, and outside the
        // timed stretch.
        if (!spectrum->fetch(n, elapsed, intro->buffers.spectrum, error)) {
            progress.clear();
            abandon_all();
            report(error);
            return exit_io_error;
        }
        const auto start = std::chrono::steady_clock::now();
        run_frame_pass(intro->swarm, intro->font, intro->buffers, options.bars, elapsed);
        // Only run_frame_pass is timed, so the average printed at the end leaves out fetching,
        // writing and the progress bar.
        busy_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        for (auto& output : outputs) {
            if (!output->write(n, intro->buffers.frame, error)) {
                // Cleared before the report, or the message would start on the bar's line.
                progress.clear();
                abandon_all();
                report(error);
                return exit_io_error;
            }
        }
        progress.update(n + 1);
    }
    progress.clear();
    for (auto& output : outputs) {
        // One failed finish abandons every output, including those that finished before it.
        if (!output->finish(error)) {
            abandon_all();
            report(error);
            return exit_io_error;
        }
    }
    if (!options.has_output()) {
        std::printf("%lld passes, %.3f ms per pass\n", static_cast<long long>(passes),
                    passes > 0 ? busy_ms / static_cast<double>(passes) : 0.0);
    }
    return exit_success;
}

}  // namespace tessora
