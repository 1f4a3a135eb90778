// Whole runs of the intro's frame passes: the full 118-second render (7081 passes at 60 fps with
// the music's spectrum) and ten renders back to back with flat resident memory.
//
// Slow by nature (see CMakeLists.txt for which builds run which). TESSORA_RENDER_PASSES limits the
// passes of each render and TESSORA_RENDERS the number of back-to-back renders, for runs by hand
// under valgrind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoded_music.h"
#include "base/run_timeline.h"
#include "driver/frame_pass.h"
#include "driver/intro_state.h"

namespace tessora::testing {
namespace {

constexpr std::int32_t kFps = 60;
constexpr std::int64_t kFullPasses =
    7081;  // the first pass at 60 fps that reads >= 118000 ms is the 7081st

std::int64_t env_or(const char* name, std::int64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoll(text, nullptr, 10) : fallback;
}

// Resident memory of this process, bytes (/proc/self/statm, second field).
std::int64_t resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long pages = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? static_cast<std::int64_t>(resident) * ::sysconf(_SC_PAGESIZE) : -1;
}

struct RenderResult {
    std::int64_t passes = 0;
    std::int32_t last_elapsed = 0;
    std::uint64_t frame_hash = 0;  // FNV-1a of the last frame
    std::int64_t flashes = 0;      // passes whose spectrum fired the flash
};

// One render: the intro's start-up, then passes at 60 fps until the first that reads 118000 ms
// (or `limit` passes), the spectrum of each pass taken from the music as the renderer takes it.
RenderResult render(DecodedMusic& music, std::int64_t limit) {
    auto r = std::make_unique<IntroState>();  // made fresh for each render, as the renderer does
    r->start();
    const BarFlags bars;
    RenderResult result;
    for (std::int64_t pass = 0; pass < limit; ++pass) {
        const std::int32_t elapsed = elapsed_of_pass(pass, kFps);
        music.spectrum_at(elapsed, r->buffers.spectrum);
        if (flash_triggered(r->buffers.spectrum)) ++result.flashes;
        r->pass(elapsed, bars);
        result.passes = pass + 1;
        result.last_elapsed = elapsed;
        if (elapsed >= kRunLengthMs) break;
    }
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint32_t w : r->buffers.frame) h = (h ^ w) * 1099511628211ull;
    result.frame_hash = h;
    return result;
}

class LongRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(music_.load(TESSORA_MUSIC_FILE, 44100,
                                (std::int64_t{kRunLengthMs} + 1000) * 44100 / 1000));
    }
    DecodedMusic music_;
};

// The whole 118 seconds: 7081 passes, the last reading 118000 ms, with the title over the swarm.
// In the sanitizer build this is the run that must come out clean.
TEST_F(LongRun, TheWhole118SecondRenderRunsToItsEnd) {
    const std::int64_t limit = env_or("TESSORA_RENDER_PASSES", kFullPasses);
    const RenderResult r = render(music_, limit);
    EXPECT_EQ(r.passes, std::min(limit, kFullPasses));
    if (limit >= kFullPasses) {
        EXPECT_EQ(r.last_elapsed, 118000);
        EXPECT_GT(r.flashes, 0);
        EXPECT_LT(r.flashes, r.passes);  // the music sets the flash off only now and then
    }
    std::printf("render: %lld passes, last at %d ms, %lld flashes, resident %lld KiB\n",
                static_cast<long long>(r.passes), r.last_elapsed, static_cast<long long>(r.flashes),
                static_cast<long long>(resident_bytes() / 1024));
}

// Ten renders in one process: each gives the same last frame, and the resident memory after the
// first stays where it was (nothing kept from one render to the next).
TEST_F(LongRun, TenRendersBackToBackKeepResidentMemoryFlat) {
    const std::int64_t renders = env_or("TESSORA_RENDERS", 10);
    const std::int64_t limit = env_or("TESSORA_RENDER_PASSES", kFullPasses);
    std::vector<std::int64_t> resident;
    std::uint64_t first_hash = 0;
    for (std::int64_t i = 0; i < renders; ++i) {
        const RenderResult r = render(music_, limit);
        if (i == 0) first_hash = r.frame_hash;
        EXPECT_EQ(r.frame_hash, first_hash) << "render " << i;
        resident.push_back(resident_bytes());
        std::printf("render %lld: resident %lld KiB\n", static_cast<long long>(i + 1),
                    static_cast<long long>(resident.back() / 1024));
    }
    ASSERT_GE(resident.size(), 2u);
    for (std::size_t i = 2; i < resident.size(); ++i) {
        EXPECT_LE(resident[i], resident[1] + 512 * 1024)
            << "render " << i + 1 << " grew the process";
    }
}

}  // namespace
}  // namespace tessora::testing
