// Benchmarks of one intro frame pass at 640 x 480 (after a warm-up) and of its parts.
#include <benchmark/benchmark.h>

#include <memory>

#include "driver/frame_pass.h"
#include "driver/intro_setup.h"
#include "effect/blur_passes.h"
#include "effect/source_feedback.h"

namespace tessora {
namespace {

constexpr int32_t warm_up_passes = 300;

// The intro after start-up and a warm-up of silent passes at 60 passes per second.
struct WarmIntro {
    IntroBuffers buffers{};
    BitmapFont font;
    LineSwarm swarm;
    int32_t pass = 0;

    WarmIntro() {
        prepare_intro_assets(buffers, font);
        start_swarm(swarm);
        for (; pass < warm_up_passes; ++pass) {
            run_frame_pass(swarm, font, buffers, BarFlags{}, pass * 1000 / 60);
        }
    }
};

void BM_FramePass(benchmark::State& state) {
    auto intro = std::make_unique<WarmIntro>();
    for (auto _ : state) {
        run_frame_pass(intro->swarm, intro->font, intro->buffers, BarFlags{}, intro->pass * 1000 / 60);
        ++intro->pass;
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMillisecond);

// The same with the title (elapsed time above 98000 ms).
void BM_FramePassWithTitle(benchmark::State& state) {
    auto intro = std::make_unique<WarmIntro>();
    for (auto _ : state) {
        run_frame_pass(intro->swarm, intro->font, intro->buffers, BarFlags{}, 100000);
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_FramePassWithTitle)->Unit(benchmark::kMillisecond);

// update alone: 3000 segments, their lines and the feedback blur.
void BM_SwarmUpdate(benchmark::State& state) {
    auto intro = std::make_unique<WarmIntro>();
    for (auto _ : state) {
        intro->swarm.update(intro->buffers.frame, intro->buffers.source, intro->buffers.spectrum, 0, 0);
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_SwarmUpdate)->Unit(benchmark::kMillisecond);

// The feedback blur alone over the warm frame.
void BM_BlurFeedback(benchmark::State& state) {
    auto intro = std::make_unique<WarmIntro>();
    uint32_t* cursor = nullptr;
    for (auto _ : state) {
        blur_feedback_pass(intro->buffers.frame, intro->buffers.source, intro_width, intro_height, 1.0f, cursor);
        benchmark::DoNotOptimize(intro->buffers.frame[0]);
    }
}
BENCHMARK(BM_BlurFeedback)->Unit(benchmark::kMillisecond);

// The flash and the bars, the source-layer steps of a silent pass.
void BM_SourceFeedback(benchmark::State& state) {
    auto intro = std::make_unique<WarmIntro>();
    for (auto _ : state) {
        flash_source(intro->buffers.source, intro->buffers.frame);
        update_letterbox_bars(intro->buffers.source, intro->buffers.frame, 17, true, false);
        benchmark::DoNotOptimize(intro->buffers.source[0]);
    }
}
BENCHMARK(BM_SourceFeedback)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessora
