// Entry point of the page: wires the web platform and its audio to the intro's run, and back to the
// button after each run.
//
// The page's script (platform/web/page/page.js) starts it. With arguments "--check PASSES
// silent|music" it runs the page's check mode instead (platform/web/page/page_check.h); with
// "--exact-flashes" (the page's ?exact-flashes) its runs have no flash limiter, as the intro's
// option of that name, except with the visitor's own music. The page's status shows how many flashes the limiter of the run held
// back (tessora_page_flashes_held_back).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <emscripten.h>

#include "audio/spectrum_analyser.h"
#include "base/intro_sizes.h"
#include "driver/flash_limiter.h"
#include "driver/play_intro.h"
#include "platform/web/web_audio_library.h"
#include "platform/web/web_desktop.h"
#include "platform/web/web_display.h"
#include "platform/web/web_music_stream.h"
#include "platform/web/web_page.h"
#include "platform/web/page/page_check.h"

namespace {

// The flash limiter of the current (or last) run; null while runs have none.
const tessora::FlashLimiter* run_limiter = nullptr;
// The current run's start and its limiter, for tessora_page_limit_flashes.
tessora::IntroStart* run_start = nullptr;
const tessora::FlashLimiter* run_own_limiter = nullptr;

// The first uses of a fresh page's code and memory are slow: a browser compiles a module's
// functions when they are first called, and hands out its memory's pages when they are first
// touched. Measured here between the click and the first frame: the first pass 9-15 ms where the
// next took 3, the first conversion to the canvas's bytes 4-37 ms where the next took 1. One
// spectrum, one pass over a scratch run and one conversion of its frame take that out of the
// click. It costs 30-80 ms, so the page runs it once its button is offered, while the visitor
// reads the warning, rather than keeping the button back for it. The scratch run is a whole run's
// state (IntroState): the runs after it are as if it never happened. The check mode warms up before
// its passes too, and its frames are the renderer's.
void warm_up() {
    using namespace tessora;
    auto scratch = std::make_unique<IntroState>();
    scratch->start();
    float spectrum[kSpectrumBins];
    SpectrumAnalyser analyser;
    const float silence = 0.0f;
    analyser.analyse_ending_at(&silence, 0, 0, spectrum);
    scratch->pass(0);
    platform::canvas_pixels(scratch->buffers.frame);
}

// A run's pass timing, for the page's record of its passes: the state's last elapsed time and the
// frame the audio library last analysed up to.
class RunPassTiming final : public tessora::platform::PassTiming {
  public:
    RunPassTiming(const tessora::IntroState& state, const tessora::WebAudioLibrary& audio)
        : state_(state), audio_(audio) {}
    std::int32_t elapsed_ms() const override { return state_.elapsed_ms; }
    std::int64_t heard_frame() const override { return audio_.last_heard_frame(); }

  private:
    const tessora::IntroState& state_;
    const tessora::WebAudioLibrary& audio_;
};

}  // namespace

// The warm-up, once; the page's script calls it when its button is first offered.
extern "C" EMSCRIPTEN_KEEPALIVE void tessora_page_warm_up() {
    static bool done = false;
    if (done) return;
    done = true;
    warm_up();
}

// The visitor chose music of their own: its runs have the flash limiter whatever the page's
// options, this one (still at its launcher) included.
extern "C" EMSCRIPTEN_KEEPALIVE void tessora_page_limit_flashes() {
    if (run_start == nullptr) return;
    run_start->limit_flashes = true;
    run_limiter = run_own_limiter;
}

// Flashes the run's limiter held back so far; -1 when the runs have no limiter (?exact-flashes).
extern "C" EMSCRIPTEN_KEEPALIVE double tessora_page_flashes_held_back() {
    return run_limiter != nullptr ? static_cast<double>(run_limiter->refused()) : -1.0;
}

int main(int argc, char** argv) {
    using namespace tessora;
    if (argc == 4 && std::strcmp(argv[1], "--check") == 0) {
        tessora_page_warm_up();
        return run_page_check(std::atoi(argv[2]), std::strcmp(argv[3], "music") == 0);
    }

    platform::WebDesktop desktop;
    WebAudioLibrary audio;
    const IntroServices services{desktop, audio, stderr};
    IntroStart start;
    const bool exact_flashes = argc == 2 && std::strcmp(argv[1], "--exact-flashes") == 0;
    // Each run starts afresh, as a new process would; the page stays open between runs. The
    // visitor's own music always has the flash limiter: its flashes are nobody's choice.
    for (;;) {
        start.limit_flashes = !exact_flashes || page_music().is_own();
        auto state = std::make_unique<IntroState>();
        auto limiter = std::make_unique<FlashLimiter>();
        start.flash_limiter = limiter.get();
        run_limiter = start.limit_flashes ? limiter.get() : nullptr;
        run_start = &start;
        run_own_limiter = limiter.get();
        // Only a page that records its passes (a test's) hears of each one.
        const RunPassTiming timing(*state, audio);
        platform::time_passes_with(tessora_page_records_passes() != 0 ? &timing : nullptr);
        play_intro(services, *state, start);
        platform::time_passes_with(nullptr);
    }
}
