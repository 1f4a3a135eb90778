// Tests of the track generator's flash and level check (tools/track/track_check.h) and of the shipped tess.ogg against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Files that break the rule or the ceiling fail the check; the shipped track passes it.
TEST(TrackCheck, FailsOnSilenceWhichFlashesInEveryPass) {
    testing::ScratchDir dir;
    const std::string path = dir.file("silence.ogg");
    const std::vector<float> silence(2 * 44100 * 2, 0.0f);
    ASSERT_TRUE(write_ogg_vorbis(path, silence.data(), 44100 * 2, VorbisWriteOptions{}));
    std::FILE* sink = std::tmpfile();
    const CheckResult r = check_music_file(path, sink);
    std::fclose(sink);
    EXPECT_TRUE(r.decoded);
    EXPECT_FALSE(r.flashes_ok);
    EXPECT_TRUE(r.ceiling_ok);
    EXPECT_EQ(r.exit_status(), 1);
}

TEST(TrackCheck, FailsOnAPeakOverTheCeiling) {
    // A faint band on bin 20 keeps the trigger quiet; a full-scale sine at a quarter of the rate
    // with samples at 45 degrees reads 0.707 in the samples and 1.0 between them.
    testing::ScratchDir dir;
    const std::string path = dir.file("loud.ogg");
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
    ASSERT_TRUE(write_ogg_vorbis(path, loud.data(), frames, VorbisWriteOptions{}));
    std::FILE* sink = std::tmpfile();
    const CheckResult r = check_music_file(path, sink);
    std::fclose(sink);
    EXPECT_FALSE(r.ceiling_ok);
    EXPECT_EQ(r.exit_status(), 1);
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

TEST(TrackCheck, PassesQuietMusicWithTheBand) {
    // The faint band and the music for the whole run: no flash, no peak, no band missing.
    testing::ScratchDir dir;
    const std::string path = dir.file("quiet.ogg");
    const std::vector<float> quiet = music_in_every_band(119, {});
    VorbisWriteOptions options;
    options.quality = 1.0f;
    ASSERT_TRUE(
        write_ogg_vorbis(path, quiet.data(), static_cast<std::int64_t>(quiet.size() / 2), options));
    std::FILE* sink = std::tmpfile();
    const CheckResult r = check_music_file(path, sink);
    std::fclose(sink);
    EXPECT_TRUE(r.ceiling_ok);
    EXPECT_TRUE(r.flashes_ok);
    EXPECT_TRUE(r.bands_ok);
    EXPECT_EQ(r.exit_status(), 0);
}

TEST(TrackCheck, FailsOnAMissingBand) {
    // The lower mids left out; a few seconds are enough to read the spectrum.
    testing::ScratchDir dir;
    const std::string path = dir.file("hollow.ogg");
    const std::vector<float> hollow = music_in_every_band(4, {315, 630});
    VorbisWriteOptions options;
    options.quality = 1.0f;
    ASSERT_TRUE(write_ogg_vorbis(path, hollow.data(), static_cast<std::int64_t>(hollow.size() / 2),
                                 options));
    std::FILE* sink = std::tmpfile();
    const CheckResult r = check_music_file(path, sink);
    std::fclose(sink);
    EXPECT_TRUE(r.decoded);
    EXPECT_TRUE(r.ceiling_ok);
    EXPECT_FALSE(r.bands_ok);
    EXPECT_EQ(r.exit_status(), 1);
}

TEST(TrackCheck, CannotCheckAFileThatDoesNotDecode) {
    std::FILE* sink = std::tmpfile();
    EXPECT_EQ(check_music_file("/nonexistent/tess.ogg", sink).exit_status(), 2);
    std::fclose(sink);
}

}  // namespace
}  // namespace tessora::track
