// The page's check mode (see page_check.h).
#include "platform/web/page/page_check.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include <emscripten.h>

#include "base/run_timeline.h"
#include "driver/intro_state.h"
#include "platform/web/web_display.h"
#include "platform/web/web_music_stream.h"
#include "platform/web/web_page.h"

namespace tessora {

namespace {

constexpr std::int32_t kFps = kDefaultPassesPerSecond;
constexpr int kRate = 44100;  // Hz, the rate tessora-render analyses the music at

}  // namespace

int run_page_check(int passes, bool music) {
    // The music as the page plays it: streamed, decoded as it arrives, as far as the passes reach.
    StreamedMusic* decoded = nullptr;
    if (music) {
        const std::int64_t reach = static_cast<std::int64_t>(passes) * kRate / kFps + 2;
        tessora_page_music_wait(static_cast<double>(reach));
        decoded = &page_music();
        if (decoded->refused() || decoded->rate() != kRate) {
            std::fprintf(stderr, "tessora: tess.ogg could not be decoded at %d Hz\n", kRate);
            return 1;
        }
    }
    auto state = std::make_unique<IntroState>();  // 2.5 MiB: on the heap
    state->start();
    const BarFlags bars;
    double busy_ms = 0.0;
    for (int n = 0; n < passes; ++n) {
        const std::int32_t elapsed = elapsed_of_pass(n, kFps);
        if (decoded != nullptr) {
            decoded->spectrum_ending_at(static_cast<std::int64_t>(elapsed) * kRate / 1000,
                                        state->buffers.spectrum);
        }
        const double start = emscripten_get_now();
        state->pass(elapsed, bars);
        busy_ms += emscripten_get_now() - start;
        tessora_page_check_frame(n, reinterpret_cast<const std::uint8_t*>(state->buffers.frame),
                                 static_cast<int>(sizeof state->buffers.frame));
    }
    tessora_page_show_stage();
    tessora_page_check_done(passes, busy_ms);
    platform::show_frame_on_stage(state->buffers.frame);
    return 0;
}

}  // namespace tessora
