// The memory floor of a frame pass: copies that move the bytes a silent pass must move, and no
// more.
//
// A silent pass reads and writes: the blur, the frame and the source layer read and the frame
// written (memcpy into the frame reads its lines for ownership as the in-place blur does); the
// flash, the frame read and the source layer written; the bars, the top band copied and the
// bottom band zeroed. The swarm's scattered reads are not counted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "driver/frame_pass.h"
#include "effect/source_feedback.h"

namespace tessora {
namespace {

void BM_MemoryFloor(benchmark::State& state) {
    auto buffers = std::make_unique<IntroBuffers>();
    for (std::int32_t k = 0; k < kFramePixels; ++k) {
        buffers->frame[k] = static_cast<std::uint32_t>(k) * 2654435761u;
        buffers->source[k] = static_cast<std::uint32_t>(k) * 40503u;
    }
    constexpr std::size_t kLayerBytes = sizeof buffers->frame;
    constexpr std::size_t kBandBytes = kBarPixels * sizeof(std::uint32_t);
    for (auto _ : state) {
        std::memcpy(buffers->frame, buffers->source, kLayerBytes);  // the blur
        benchmark::ClobberMemory();
        std::memcpy(buffers->source, buffers->frame, kLayerBytes);  // the flash
        benchmark::ClobberMemory();
        std::memcpy(buffers->source, buffers->frame, kBandBytes);       // the top bar
        std::memset(buffers->source + kBottomBarFirst, 0, kBandBytes);  // the bottom bar, off
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(5 * kLayerBytes + 3 * kBandBytes));
}
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMicrosecond);

// One copy of the frame, the yardstick of the presentation path (bench/display).
void BM_MemcpyFrame(benchmark::State& state) {
    auto buffers = std::make_unique<IntroBuffers>();
    for (auto _ : state) {
        std::memcpy(buffers->source, buffers->frame, sizeof buffers->frame);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessora
