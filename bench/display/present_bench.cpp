// Benchmark of vostik_present per surface depth against a plain memcpy of the same 640 x 480 frame;
// prints the ratios.
//
// vostik_present runs windowed over the scripted window system with recording off, so each
// iteration is the lost-surface checks, the lock, 480 converter calls, the unlock and a
// recorded-nothing blit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "port/vostik.h"
#include "tests/support/scripted_window_system.h"

namespace {

using namespace tessora;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<std::uint32_t> make_frame() {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t seed = 12345;
    for (auto& v : frame) {
        seed = seed * 1664525u + 1013904223u;
        v = seed;
    }
    return frame;
}

void BM_MemcpyFrame(benchmark::State& state) {
    const std::vector<std::uint32_t> frame = make_frame();
    std::vector<std::uint32_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size() * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_Present(benchmark::State& state) {
    const auto depth = static_cast<std::uint32_t>(state.range(0));
    const std::vector<std::uint32_t> frame = make_frame();
    platform::ScriptedWindowSystem system;
    system.recording = false;
    system.script.desktop_format = platform::pixel_format_for_depth(depth);
    platform::install_window_system(&system);
    if (vostik_open("", kWidth, kHeight, 0) != 1) {
        state.SkipWithError("vostik_open failed");
    } else {
        for (auto _ : state) {
            vostik_present(frame.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight *
                                4);
    }
    vostik_close();
    platform::install_window_system(nullptr);
}
BENCHMARK(BM_Present)->Arg(32)->Arg(24)->Arg(16)->Arg(15)->Unit(benchmark::kMicrosecond);

// Console output, then each present's time as a multiple of the memcpy's, measured in this same
// run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto base = times_.find("BM_MemcpyFrame");
        if (base == times_.end() || base->second <= 0) return;
        std::printf("\nvostik_present / memcpy of the frame (target for 32 bits: <= 1.5)\n");
        for (const char* depth : {"32", "24", "16", "15"}) {
            const auto it = times_.find(std::string("BM_Present/") + depth);
            if (it != times_.end())
                std::printf("  %s bits: %.2f\n", depth, it->second / base->second);
        }
    }

  private:
    std::map<std::string, double>
        times_;  // benchmark name -> real time per iteration, microseconds
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
