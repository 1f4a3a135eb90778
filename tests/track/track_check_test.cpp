// Tests of the track generator's flash and level check (tools/track/track_check.h) and of the
// shipped tess.ogg against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/vorbis_writer.h"
#include "audio_fixtures.h"
#include "tools/track/track_check.h"

namespace tessora::track {
namespace {

std::vector<bool> passes_firing(int count, std::initializer_list<int> firing) {
    std::vector<bool> fired(static_cast<std::size_t>(count), false);
    for (int n : firing) fired[static_cast<std::size_t>(n)] = true;
    return fired;
}

struct SummaryCase {
    const char* name;
    std::vector<bool> fired;
    int worst_second;
    std::int64_t worst_from;
    std::int64_t total;
    std::vector<double> shares;  // for the sections [0, 1) and [1, 2) s
};

// Ten passes a second; two one-second sections.
TEST(FlashSummary, CountsTheWorstSecondAndTheSharePerSection) {
    const std::vector<Section> halves = {{"first", 0.0, 1.0}, {"second", 1.0, 2.0}};
    const SummaryCase cases[] = {
        {"none", passes_firing(20, {}), 0, 0, 0, {0.0, 0.0}},
        {"one", passes_firing(20, {13}), 1, 4, 1, {0.0, 0.1}},
        // Three passes 9 apart fit in one second (10 passes); the window slides over the edge.
        {"three across the edge", passes_firing(20, {8, 12, 17}), 3, 8, 3, {0.1, 0.2}},
        {"ten apart never share a second", passes_firing(20, {0, 10}), 1, 0, 2, {0.1, 0.1}},
        {"back to back count each", passes_firing(20, {5, 6, 7, 8}), 4, 0, 4, {0.4, 0.0}},
        {"all", std::vector<bool>(20, true), 10, 0, 20, {1.0, 1.0}},
    };
    for (const SummaryCase& c : cases) {
        const FlashSummary s = summarise_flashes(c.fired, 10, halves);
        EXPECT_EQ(s.worst_second, c.worst_second) << c.name;
        EXPECT_EQ(s.worst_second_from, c.worst_from) << c.name;
        EXPECT_EQ(s.total, c.total) << c.name;
        ASSERT_EQ(s.section_share.size(), 2u) << c.name;
        EXPECT_DOUBLE_EQ(s.section_share[0], c.shares[0]) << c.name;
        EXPECT_DOUBLE_EQ(s.section_share[1], c.shares[1]) << c.name;
    }
}

// Two seconds of digital silence: the trigger fires in every pass.
std::vector<float> silence() {
    return std::vector<float>(2 * 44100 * 2, 0.0f);
}

// A faint band on bin 20 keeps the trigger quiet; a full-scale sine at a quarter of the rate with
// samples at 45 degrees reads 0.707 in the samples and 1.0 between them, for the first second.
std::vector<float> peak_over_the_ceiling() {
    const int frames = 44100 * 3;
    std::vector<float> loud(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double band =
            1.1e-4 * std::sin(2 * 3.14159265358979 * 20 * 44100 / 2048.0 * i / 44100);
        const double quarter = 0.95 * std::sin(3.14159265358979 * (0.5 * i + 0.25));
        loud[2 * static_cast<std::size_t>(i)] =
            static_cast<float>(band + quarter * (i < 44100 ? 1 : 0));
        loud[2 * static_cast<std::size_t>(i) + 1] = loud[2 * static_cast<std::size_t>(i)];
    }
    return loud;
}

// `seconds` of stereo "music" for the check: the faint band that holds bin 20, and a quiet sine
// in every third octave from 63 Hz to 10 kHz but those in `left_out`, each on the centre of a
// spectrum bin so that none reaches bin 20 or bin 300. The trigger's own three bands stay empty.
std::vector<float> music_in_every_band(int seconds, std::initializer_list<int> left_out) {
    const double pi = 3.14159265358979;
    std::vector<int> bins;  // the spectrum bin nearest each band's centre
    const int nominal[23] = {63,   80,   100,  125,  160,  200,  250,  315,  400,  500,  630,  800,
                             1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000};
    for (int b = 0; b < 23; ++b) {
        const int hz = nominal[b];
        if (hz == 400 || hz == 500 || hz == 6300) continue;
        if (std::find(left_out.begin(), left_out.end(), hz) != left_out.end()) continue;
        bins.push_back(static_cast<int>(
            std::lround(1000.0 * std::pow(2.0, (b - 12) / 3.0) / (44100 / 2048.0))));
    }
    const int frames = 44100 * seconds;
    std::vector<float> v(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double x = 1.1e-4 * std::sin(2 * pi * 20 * i / 2048.0);
        for (int k : bins) x += 0.02 * std::sin(2 * pi * k * i / 2048.0);
        v[2 * static_cast<std::size_t>(i)] = static_cast<float>(x);
        v[2 * static_cast<std::size_t>(i) + 1] = static_cast<float>(x);
    }
    return v;
}

// One file given to the check, and what the check must find; an unset finding is not looked at.
struct FileCase {
    const char* name;
    std::function<std::vector<float>()> music;  // interleaved stereo at 44100 Hz; empty: no file
    float quality;                              // the encoder's
    std::optional<bool> decoded, flashes_ok, ceiling_ok, bands_ok;
    int exit_status;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackCheck : public ::testing::TestWithParam<FileCase> {};

// Files that break the rule, the ceiling or the bands fail the check; quiet music with every band
// passes it; a file that does not decode cannot be checked. (The shipped track is checked in
// tests/render.)
TEST_P(TrackCheck, FindsWhatTheFileBreaks) {
    const FileCase& c = GetParam();
    testing::ScratchDir dir;
    std::string path = "/nonexistent/tess.ogg";
    if (c.music) {
        path = dir.file(std::string(c.name) + ".ogg");
        const std::vector<float> music = c.music();
        VorbisWriteOptions options;
        options.quality = c.quality;
        ASSERT_TRUE(write_ogg_vorbis(path, music.data(),
                                     static_cast<std::int64_t>(music.size() / 2), options));
    }
    std::FILE* sink = std::tmpfile();
    const CheckResult r = check_music_file(path, sink);
    std::fclose(sink);
    const auto finds = [](const char* what, bool found, std::optional<bool> want) {
        if (want) {
            EXPECT_EQ(found, *want) << what;
        }
    };
    finds("decoded", r.decoded, c.decoded);
    finds("flashes_ok", r.flashes_ok, c.flashes_ok);
    finds("ceiling_ok", r.ceiling_ok, c.ceiling_ok);
    finds("bands_ok", r.bands_ok, c.bands_ok);
    EXPECT_EQ(r.exit_status(), c.exit_status);
}

constexpr float kDefaultQuality = VorbisWriteOptions{}.quality;
constexpr std::nullopt_t kAny = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Files, TrackCheck,
    ::testing::Values(
        // Silence flashes in every pass.
        FileCase{"silence", silence, kDefaultQuality, true, false, true, kAny, 1},
        FileCase{"peak_over_the_ceiling", peak_over_the_ceiling, kDefaultQuality, kAny, kAny, false,
                 kAny, 1},
        // The faint band and the music for the whole run: no flash, no peak, no band missing.
        FileCase{"quiet_music_with_the_band", [] { return music_in_every_band(119, {}); }, 1.0f,
                 kAny, true, true, true, 0},
        // The lower mids left out; a few seconds are enough to read the spectrum.
        FileCase{"missing_band",
                 [] {
                     return music_in_every_band(4, {315, 630});
                 },
                 1.0f, true, kAny, true, false, 1},
        FileCase{"no_such_file", {}, kDefaultQuality, kAny, kAny, kAny, kAny, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessora::track
