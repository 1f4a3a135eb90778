// The flash and level check of a music file (see track_check.h).
#include "track_check.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/decoded_music.h"
#include "base/run_timeline.h"
#include "driver/frame_pass.h"
#include "flash_cues.h"
#include "band_spectrum.h"
#include "levels.h"
#include "loudness.h"

namespace tessora::track {

// Decides whether a music file keeps the flash, peak and spectrum limits, and prints the
// measurements behind the verdict. check_music_file decodes the file, fills one flag per pass with
// the trigger's answer, and hands the flags to summarise_flashes, which only counts and knows
// nothing of audio. The index in that vector is the pass number throughout, so section times and
// score cues can be matched to it. The peak, loudness and band figures come from the decoded
// samples instead, and the verdict is formed last from both sides.
FlashSummary summarise_flashes(const std::vector<bool>& fired, int fps,
                               const std::vector<Section>& sections) {
    FlashSummary s;
    const auto n = static_cast<std::int64_t>(fired.size());
    int in_window = 0;  // firing passes among the last fps passes
    for (std::int64_t i = 0; i < n; ++i) {
        in_window += fired[static_cast<std::size_t>(i)] ? 1 : 0;
        // The pass that has just left the window is dropped, leaving i - fps + 1 to i. At 60 fps,
        // pass 60 pushes out pass 0, so firings at 0, 30, 59 and 60 never count more than 3
        // together.
        if (i >= fps) in_window -= fired[static_cast<std::size_t>(i - fps)] ? 1 : 0;
        s.total += fired[static_cast<std::size_t>(i)] ? 1 : 0;
        // The strict comparison keeps the earliest window when several tie.
        if (in_window > s.worst_second) {
            s.worst_second = in_window;
            // Until fps passes have been read the window is shorter and its start would be
            // negative: pass 10 at 60 fps gives -49, clamped to 0.
            s.worst_second_from = std::max<std::int64_t>(0, i - fps + 1);
        }
    }
    for (const Section& sec : sections) {
        std::int64_t passes = 0, hits = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / fps;
            // The end is exclusive, so a pass exactly on a shared boundary counts only in the
            // later section.
            if (t < sec.start || t >= sec.end) continue;
            ++passes;
            hits += fired[static_cast<std::size_t>(i)] ? 1 : 0;
        }
        // A section without passes still gets an entry, 0.0, because the caller looks shares up by
        // section index.
        s.section_share.push_back(
            passes > 0 ? static_cast<double>(hits) / static_cast<double>(passes) : 0.0);
    }
    return s;
}

CheckResult check_music_file(const std::string& path, std::FILE* out) {
    CheckResult result;
    DecodedMusic music;
    if (!music.load(path.c_str(), kRate)) {
        std::fprintf(out, "%s: cannot be decoded\n", path.c_str());
        // The flags are still false here, and exit_status() gives 2 for an undecoded file before
        // it looks at them.
        return result;
    }
    result.decoded = true;
    // The passes of a run: up to and including the first whose clock reads 118000 ms.
    const std::int64_t passes = passes_of_whole_run(kCheckFps);
    std::vector<bool> fired(static_cast<std::size_t>(passes));
    float spectrum[kSpectrumBins];
    for (std::int64_t n = 0; n < passes; ++n) {
        music.spectrum_at(elapsed_of_pass(n, kCheckFps), spectrum);
        fired[static_cast<std::size_t>(n)] = flash_triggered(spectrum);
    }
    const FlashSummary s = summarise_flashes(fired, kCheckFps, sections());
    const Levels levels = measure_levels(music.stereo());
    // Peaks are linear amplitudes, hence the division by 20: a ceiling of -1 dBFS would become
    // about 0.891.
    const double ceiling = std::pow(10.0, kCeilingDbfs / 20.0);

    std::fprintf(out, "%s: %.2f s at %d Hz, %lld passes at %d per second\n", path.c_str(),
                 music.seconds(), music.rate(), static_cast<long long>(passes), kCheckFps);
    std::fprintf(out, "flashes: %lld passes fire; worst second %d (from %.2f s), allowed %d\n",
                 static_cast<long long>(s.total), s.worst_second,
                 static_cast<double>(s.worst_second_from) / kCheckFps, kMaxFlashesPerSecond);
    for (std::size_t i = 0; i < sections().size(); ++i) {
        const Section& sec = sections()[i];
        std::fprintf(out, "  %-12s %5.1f-%5.1f s  %5.2f %% of passes fire\n", sec.name, sec.start,
                     sec.end, 100.0 * s.section_share[i]);
    }
    // The score's cues against what fired: a pass that fires uncued is an accident of the music
    // (or of the encoder); a cue that does not fire is a strong moment without its flash.
    std::vector<std::int64_t> cues;
    // Cues are compared as whole pass numbers with no tolerance. A flash one pass late is
    // therefore listed twice, as a silent cue and as an uncued firing.
    for (double t : flash_times()) cues.push_back(cue_pass(t));
    std::string uncued, silent;
    std::int64_t uncued_n = 0, silent_n = 0;
    char at[32];
    for (std::int64_t n = 0; n < passes; ++n) {
        const bool cued = std::find(cues.begin(), cues.end(), n) != cues.end();
        // Equal flags mean agreement, either cued and fired or neither, so only mismatches go on
        // to the lists.
        if (cued == fired[static_cast<std::size_t>(n)]) continue;
        std::snprintf(at, sizeof at, " %.2f", static_cast<double>(n) / kCheckFps);
        (cued ? silent : uncued) += at;
        ++(cued ? silent_n : uncued_n);
    }
    std::fprintf(out, "  the score cues %zu passes; %lld of them do not fire%s%s\n", cues.size(),
                 static_cast<long long>(silent_n), silent_n > 0 ? ", at (s):" : "", silent.c_str());
    std::fprintf(out, "  %lld passes fire uncued%s%s\n", static_cast<long long>(uncued_n),
                 uncued_n > 0 ? ", at (s):" : "", uncued.c_str());
    std::fprintf(out, "peak: sample %.4f (%.2f dBFS), true %.4f (%.2f dBFS), ceiling %.2f dBFS\n",
                 levels.sample_peak, to_dbfs(levels.sample_peak), levels.true_peak,
                 to_dbfs(levels.true_peak), kCeilingDbfs);
    std::fprintf(out, "loudness: %.1f LUFS integrated (ITU-R BS.1770)\n",
                 integrated_loudness(music.stereo(), music.rate()));

    const BandSpectrum bands = band_spectrum(music.stereo(), music.rate());
    std::fprintf(out,
                 "long-term spectrum in third octaves, dB of the whole (median %.1f; at most %.0f "
                 "under it):\n",
                 bands.median_db, kMaxBandGapDb);
    const std::vector<int> missing = bands.missing_hz();
    for (const BandLevel& b : bands.bands) {
        const bool is_missing =
            std::find(missing.begin(), missing.end(), b.nominal_hz) != missing.end();
        // The exempt label is tested first, so an exempt band is never printed as missing.
        std::fprintf(out, "  %5d Hz %7.1f dB %+7.1f%s\n", b.nominal_hz, b.level_db,
                     b.level_db - bands.median_db,
                     b.exempt     ? "  (the flash trigger's band)"
                     : is_missing ? "  MISSING"
                                  : "");
    }

    result.flashes_ok = s.worst_second <= kMaxFlashesPerSecond;
    // Both peaks must pass, and a peak exactly at the ceiling is accepted.
    result.ceiling_ok = levels.true_peak <= ceiling && levels.sample_peak <= ceiling;
    result.bands_ok = missing.empty();
    // Each reason begins with a space so that several can follow "FAILED:" on one line. The flash
    // text spells out the limit and must change with kMaxFlashesPerSecond.
    std::fprintf(out, "%s%s%s%s\n",
                 result.flashes_ok && result.ceiling_ok && result.bands_ok ? "ok" : "FAILED:",
                 result.flashes_ok ? "" : " more than three flashes in a second",
                 result.ceiling_ok ? "" : " the peak is over the ceiling",
                 result.bands_ok ? "" : " a band of the spectrum is missing");
    return result;
}

}  // namespace tessora::track
