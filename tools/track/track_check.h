// The check of a music file against the intro's flash rule and the level ceiling: tessora-track
// --check and its test.
//
// The flashes are read as the intro reads them: the file decoded and converted to 44.1 kHz
// (DecodedMusic), the spectrum of every pass of a 118-second run at 60 passes per second
// (DecodedMusic::spectrum_at at n * 1000 / 60 ms) and the intro's own trigger
// (flash_triggered). Every firing pass rewrites the colour source, so every firing pass counts as
// a flash, back-to-back passes included. The rules: at most kMaxFlashesPerSecond firing passes in
// any 60 consecutive passes (WCAG 2.3.1's three flashes); a decoded peak, sample and true, at or
// below kCeilingDbfs; and no third-octave band of the long-term spectrum missing
// (band_spectrum.h). The integrated loudness (loudness.h) is reported, not judged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "score.h"

namespace tessora::track {

inline constexpr int kCheckFps = 60;            // passes per second of the checked run
inline constexpr int kMaxFlashesPerSecond = 3;  // firing passes allowed in any second

struct FlashSummary {
    int worst_second = 0;                // most firing passes in any fps consecutive passes
    std::int64_t worst_second_from = 0;  // the first pass of the first such second
    std::int64_t total = 0;              // firing passes in the run
    std::vector<double> section_share;   // per section (same order): firing passes / passes
};

// Summarises which passes fired (fired[n] for pass n, timed n / fps seconds) over `sections`.
FlashSummary summarise_flashes(const std::vector<bool>& fired, int fps,
                               const std::vector<Section>& sections);

struct CheckResult {
    bool decoded = false;     // the file opened and decoded
    bool flashes_ok = false;  // at most kMaxFlashesPerSecond firing passes in any second
    bool ceiling_ok = false;  // sample and true peak at or below kCeilingDbfs
    bool bands_ok = false;  // no band more than kMaxBandGapDb under the median, but the exempt ones
    int exit_status() const { return !decoded ? 2 : flashes_ok && ceiling_ok && bands_ok ? 0 : 1; }
};

// Checks the file at `path` and prints the report to `out`.
CheckResult check_music_file(const std::string& path, std::FILE* out);

}  // namespace tessora::track
