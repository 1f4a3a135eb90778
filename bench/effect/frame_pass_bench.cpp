// Benchmarks of one intro frame pass at 640 x 480 (after a warm-up) and of its parts, each fast
// version next to the straightforward one it must equal; memory_floor_bench.cpp is the yardstick.
// Compare within one run (frame_pass_ratios.py turns a JSON run into ratios).
#include <benchmark/benchmark.h>

#include <memory>
#include <type_traits>

#include "base/run_timeline.h"
#include "driver/frame_pass.h"
#include "driver/intro_state.h"
#include "effect/blur_passes.h"
#include "effect/blur_passes_fast.h"
#include "effect/cpu_features.h"
#include "effect/source_feedback.h"
#include "effect/source_feedback_fast.h"
#include "tests/support/reference_frame_pass.h"
#include "tests/support/reference_line_swarm.h"

namespace tessora {
namespace {

constexpr std::int32_t kWarmUpPasses = 300;

std::int32_t elapsed_of(std::int32_t pass) {
    return elapsed_of_pass(pass, kDefaultPassesPerSecond);
}

// The intro after start-up and a warm-up of silent passes at 60 passes per second, with the fast
// swarm (LineSwarm, the IntroState's own) or the straightforward one (ReferenceLineSwarm, over the
// IntroState's buffers and font). Silent passes flash every time.
template <class Swarm>
struct WarmIntro {
    IntroState intro;
    ReferenceLineSwarm reference;  // started and used only when Swarm is ReferenceLineSwarm
    IntroBuffers& buffers = intro.buffers;
    std::int32_t pass = 0;

    WarmIntro() {
        intro.prepare_assets();
        swarm().init(kFrameWidth, kFrameHeight);
        for (; pass < kWarmUpPasses; ++pass) {
            run(elapsed_of(pass));
        }
    }
    WarmIntro(const WarmIntro&) = delete;
    WarmIntro& operator=(const WarmIntro&) = delete;

    Swarm& swarm() {
        if constexpr (std::is_same_v<Swarm, LineSwarm>) {
            return intro.swarm;
        } else {
            return reference;
        }
    }

    void run(std::int32_t elapsed_ms) {
        if constexpr (std::is_same_v<Swarm, LineSwarm>) {
            intro.pass(elapsed_ms);
        } else {
            testing::run_reference_frame_pass(reference, intro.font, buffers, BarFlags{},
                                              elapsed_ms);
        }
    }
};

using FastIntro = WarmIntro<LineSwarm>;
using ReferenceIntro = WarmIntro<ReferenceLineSwarm>;

// The whole pass: update (3000 lines and the blur), flash, bars.
template <class Intro>
void BM_FramePass(benchmark::State& state) {
    auto intro = std::make_unique<Intro>();
    for (auto _ : state) {
        intro->run(elapsed_of(intro->pass));
        ++intro->pass;
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_FramePass<FastIntro>)->Name("BM_FramePass/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePass<ReferenceIntro>)
    ->Name("BM_FramePass/reference")
    ->Unit(benchmark::kMicrosecond);

// The first 600 silent passes of a run, from start-up, with the effect's kernels of one vector path
// (argument): what the page's check mode (?frames=600&silent) and `tessora-render --silent
// --frames 600` time, so that bench/web/bench-web.mjs can set the browser's pass beside the native
// pass of each path. Start-up is not timed; the counter ms_per_pass is wall time per pass.
void BM_SilentRun(benchmark::State& state) {
    constexpr std::int32_t passes = 600;
    const auto path = static_cast<VectorPath>(state.range(0));
    if (!vector_path_supported(path)) {
        state.SkipWithError("vector path not supported here");
        return;
    }
    state.SetLabel(vector_path_name(path));
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<IntroState>();
        run->start();
        state.ResumeTiming();
        for (std::int32_t pass = 0; pass < passes; ++pass) {
            run->pass_on(path, elapsed_of(pass));
        }
        benchmark::DoNotOptimize(run->buffers.frame[0]);
    }
    state.counters["ms_per_pass"] = benchmark::Counter(
        1e-3 * passes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SilentRun)
    ->Name("BM_SilentRun/path")
    ->Arg(static_cast<int>(VectorPath::portable))
    ->Arg(static_cast<int>(VectorPath::sse2))
    ->Arg(static_cast<int>(VectorPath::avx2))
    ->Arg(static_cast<int>(VectorPath::avx512))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with the title (elapsed time above 98000 ms).
void BM_FramePassWithTitle(benchmark::State& state) {
    auto intro = std::make_unique<FastIntro>();
    for (auto _ : state) {
        intro->run(100000);
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_FramePassWithTitle)->Name("BM_FramePassWithTitle/fast")->Unit(benchmark::kMicrosecond);

// update alone: 3000 segments, their lines and the feedback blur.
template <class Intro>
void BM_SwarmUpdate(benchmark::State& state) {
    auto intro = std::make_unique<Intro>();
    for (auto _ : state) {
        intro->swarm().update(intro->buffers.frame, intro->buffers.source, intro->buffers.spectrum,
                              0, 0);
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_SwarmUpdate<FastIntro>)->Name("BM_SwarmUpdate/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwarmUpdate<ReferenceIntro>)
    ->Name("BM_SwarmUpdate/reference")
    ->Unit(benchmark::kMicrosecond);

// The feedback blur alone over the warm frame: straightforward, then each vector path (argument).
void BM_BlurFeedbackReference(benchmark::State& state) {
    auto intro = std::make_unique<FastIntro>();
    std::uint32_t* cursor = nullptr;
    for (auto _ : state) {
        blur_feedback_pass(intro->buffers.frame, intro->buffers.source, kFrameWidth, kFrameHeight,
                           1.0f, cursor);
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_BlurFeedbackReference)
    ->Name("BM_BlurFeedback/reference")
    ->Unit(benchmark::kMicrosecond);

void BM_BlurFeedbackOn(benchmark::State& state) {
    const auto path = static_cast<VectorPath>(state.range(0));
    if (!vector_path_supported(path)) {
        state.SkipWithError("vector path not supported here");
        return;
    }
    state.SetLabel(vector_path_name(path));
    auto intro = std::make_unique<FastIntro>();
    std::uint32_t* cursor = nullptr;
    for (auto _ : state) {
        blur_feedback_pass_on(path, intro->buffers.frame, intro->buffers.source, kFrameWidth,
                              kFrameHeight, 1.0f, cursor);
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_BlurFeedbackOn)
    ->Name("BM_BlurFeedback/path")
    ->Arg(static_cast<int>(VectorPath::portable))
    ->Arg(static_cast<int>(VectorPath::sse2))
    ->Arg(static_cast<int>(VectorPath::avx2))
    ->Arg(static_cast<int>(VectorPath::avx512))
    ->Unit(benchmark::kMicrosecond);

// The flash and the bars, the source-layer steps of a silent pass.
void BM_SourceFeedbackReference(benchmark::State& state) {
    auto intro = std::make_unique<FastIntro>();
    for (auto _ : state) {
        flash_source(intro->buffers.source, intro->buffers.frame);
        update_letterbox_bars(intro->buffers.source, intro->buffers.frame, 17, true, false);
        benchmark::DoNotOptimize(intro->buffers.source[0]);
    }
}
BENCHMARK(BM_SourceFeedbackReference)
    ->Name("BM_SourceFeedback/reference")
    ->Unit(benchmark::kMicrosecond);

void BM_SourceFeedbackFast(benchmark::State& state) {
    auto intro = std::make_unique<FastIntro>();
    for (auto _ : state) {
        flash_source_fast(intro->buffers.source, intro->buffers.frame);
        update_letterbox_bars_fast(intro->buffers.source, intro->buffers.frame, 17, true, false);
        benchmark::DoNotOptimize(intro->buffers.source[0]);
    }
}
BENCHMARK(BM_SourceFeedbackFast)->Name("BM_SourceFeedback/fast")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessora
