// The run's timeline, defined once (title time, run length, elapsed time of pass n); used by the
// driver, renderer, page, tools, tests.
//
// The live intro reads its clock instead of a pass number; the passes of a fixed-rate run (the
// renderer, the page's check mode, the benchmarks, the tests) read elapsed_of_pass.
#pragma once

#include <cstdint>

namespace tessora {

inline constexpr std::int32_t kTitleAfterMs = 98000;  // the title is drawn when elapsed > this, ms
// the run ends after the first pass >= this, ms
inline constexpr std::int32_t kRunLengthMs = 118000;

// Passes per second of the fixed-rate runs unless told otherwise (tessora-render's --fps default,
// the page's check mode, the benchmarks).
inline constexpr std::int32_t kDefaultPassesPerSecond = 60;

// Elapsed time of pass n (n >= 0) of a run at `fps` passes per second (fps >= 1), ms:
// n * 1000 / fps in 64-bit integers, truncated toward zero, then read as the intro's signed 32-bit
// clock reads a 32-bit wrap-around difference (modulo 2^32, far beyond any real run).
constexpr std::int32_t elapsed_of_pass(std::int64_t pass, std::int32_t fps) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pass * 1000 / fps));
}

// Passes of a whole run at `fps` passes per second (fps >= 1): up to and including the first whose
// elapsed time reaches kRunLengthMs. The first n with n * 1000 / fps >= 118000 is n = 118 * fps,
// so 7081 passes at 60.
constexpr std::int64_t passes_of_whole_run(std::int32_t fps) {
    return static_cast<std::int64_t>(kRunLengthMs / 1000) * fps + 1;
}

static_assert(kRunLengthMs % 1000 == 0, "passes_of_whole_run counts whole seconds");
static_assert(passes_of_whole_run(60) == 7081);
static_assert(elapsed_of_pass(passes_of_whole_run(60) - 1, 60) == kRunLengthMs);
static_assert(elapsed_of_pass(passes_of_whole_run(60) - 2, 60) < kRunLengthMs);

}  // namespace tessora
