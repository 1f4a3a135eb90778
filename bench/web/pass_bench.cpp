// The frame pass as WebAssembly, timed alone: the first 600 silent passes from start-up on each
// vector path this build has, as effect_bench's BM_SilentRun times them natively. Built by the
// web tree only; bench/web/bench-web.mjs runs it in Chromium (and it runs under node as well).
//
// The page's check mode times the same passes, but between two passes it copies and hashes the
// frame in JavaScript, and the garbage that leaves competes with the next pass; here nothing but
// the passes runs. Prints one line per path: "pass_bench PATH MS_PER_PASS", then "pass_bench done".
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/run_timeline.h"
#include "driver/intro_state.h"
#include "effect/cpu_features.h"

namespace tessora {
namespace {

constexpr std::int32_t passes = 600;
constexpr std::int32_t rounds = 1;  // the caller repeats the program for more

double ms_per_pass(VectorPath path) {
    auto run = std::make_unique<IntroState>();
    run->start();
    const auto start = std::chrono::steady_clock::now();
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        run->pass_on(path, elapsed_of_pass(pass, kDefaultPassesPerSecond));
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / passes;
}

}  // namespace
}  // namespace tessora

int main() {
    using tessora::VectorPath;
    for (std::int32_t round = 0; round < tessora::rounds; ++round) {
        for (const VectorPath path : {VectorPath::portable, VectorPath::simd128}) {
            if (tessora::vector_path_supported(path)) {
                std::printf("pass_bench %s %.4f\n", tessora::vector_path_name(path),
                            tessora::ms_per_pass(path));
            }
        }
    }
    std::printf("pass_bench done\n");
    return 0;
}
