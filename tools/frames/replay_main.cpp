// tessora-replay: renders the passes of a run whose timing was recorded elsewhere (the page's live
// run, which draws each pass at the time its audio clock gives), so that its frames can be held to
// the ones the live run drew.
//
//   tessora-replay MUSIC [--exact-flashes] < PASSES > FRAMES
// Standard input: one pass a line, "ELAPSED_MS HEARD_FRAME": the pass's elapsed time and the
// music frame (at 44.1 kHz) its spectrum's window ends at, as the live run fetched it. Standard
// output: each pass's frame, 640 x 480 little-endian uint32 words, as tessora-render --raw writes
// them. The flash limiter is on, as in a live run, unless --exact-flashes. MUSIC "-" is silence.
// Exit status 0, 1 when the music does not load or a line is not two numbers, 2 on bad usage.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>

#include "audio/decoded_music.h"
#include "base/intro_sizes.h"
#include "base/run_timeline.h"
#include "driver/flash_limiter.h"
#include "driver/intro_state.h"

namespace {

constexpr int kMusicRate = 44100;  // the rate the live run's heard frames count in

}  // namespace

int main(int argc, char** argv) {
    const bool exact_flashes = argc == 3 && std::strcmp(argv[2], "--exact-flashes") == 0;
    if (argc != 2 && !exact_flashes) {
        std::fprintf(stderr, "usage: tessora-replay MUSIC [--exact-flashes] < PASSES > FRAMES\n");
        return 2;
    }
    auto music = std::make_unique<tessora::DecodedMusic>();
    const bool silent = std::strcmp(argv[1], "-") == 0;
    if (!silent && !music->load(argv[1], kMusicRate)) {
        std::fprintf(stderr, "tessora-replay: %s: %s\n", argv[1], music->problem().c_str());
        return 1;
    }
    auto intro = std::make_unique<tessora::IntroState>();  // about 2.5 MiB, so on the heap
    intro->start();
    tessora::FlashLimiter limiter;
    std::int32_t elapsed = 0;
    std::int64_t heard = 0;
    for (std::int64_t line = 1;; ++line) {
        const int read = std::scanf("%" SCNd32 " %" SCNd64, &elapsed, &heard);
        if (read == EOF) break;
        if (read != 2) {
            std::fprintf(stderr, "tessora-replay: line %" PRId64 " is not two numbers\n", line);
            return 1;
        }
        if (!silent) music->spectrum_ending_at(heard, intro->buffers.spectrum);
        intro->pass(elapsed, tessora::BarFlags{}, exact_flashes ? nullptr : &limiter);
        if (std::fwrite(intro->buffers.frame, sizeof(std::uint32_t), tessora::kFramePixels,
                        stdout) != tessora::kFramePixels) {
            std::fprintf(stderr, "tessora-replay: cannot write the frames: %s\n",
                         std::strerror(errno));
            return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
