// The intro and the offline analysis given every kind of bad or odd tess.ogg: they use what they
// can, run to their end, and say once what they could not use.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/decoded_music.h"
#include "audio/sound_system.h"
#include "audio/vorbis_decoder.h"
#include "audio_fixtures.h"
#include "music_cases.h"
#include "run_record.h"
#include "scoped_process_state.h"
#include "tests/support/directdraw_intro.h"

namespace tessora::testing {
namespace {

class HostileMusic : public ::testing::TestWithParam<MusicCase> {
  protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }  // never a real device

    void SetUp() override {
        if (GetParam().needs_ffmpeg && !have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
        path_ = dir_.file("tess.ogg");
        GetParam().make(path_);
    }

    ScratchDir dir_;
    std::string path_;
};

// The whole intro with the real audio library over SDL's dummy device: a run of 13 passes whose
// clock reaches 118000 ms, each pass given 40 ms of real time so that the music plays. A file with
// the tone is given, before its second pass, as long as it takes for the tone to be heard: the
// playback thread's pace on a loaded machine is not what is tested.
TEST_P(HostileMusic, IntroPlaysWhatItCanRunsToItsEndAndSaysSoOnce) {
    const MusicCase& c = GetParam();
    const WorkingDirectory cwd(std::filesystem::path(path_).parent_path());
    std::vector<std::uint32_t> times;
    for (std::uint32_t t = 0; t < 118000; t += 10000) times.push_back(t);
    times.push_back(118000);

    DirectDrawIntro intro;
    auto real_audio = make_audio_library();
    RecordingLibrary audio(*real_audio);
    audio.on_record = [&](const std::string& s) { intro.record(s); };
    float tone_level = 0.0f;  // the tone's bin at its loudest over the passes
    std::int32_t code = -1;
    std::string said;
    {
        StderrCapture err;
        intro.each_pass = [&](std::size_t pass) {
            tone_level = std::max(
                tone_level, intro.state->buffers.spectrum[kToneBin]);  // the previous pass's fetch
            if (pass > 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (pass == 1 && c.tone && audio.handle != 0) {
                float spectrum[kSpectrumBins];
                // Asked of the library itself: the log counts the driver's fetches alone.
                wait_until([&] {
                    return real_audio->fetch_data(audio.handle, spectrum, kDataFft2048) == 4096 &&
                           spectrum[kToneBin] > 0.2f;
                });
            }
        };
        code = intro.run(audio, times, 5000);
        tone_level = std::max(tone_level, intro.state->buffers.spectrum[kToneBin]);
        said = err.finish();
    }
    said += intro.notes();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(intro.passes(), times.size());
    EXPECT_TRUE(ran_and_ended(intro.log(), times.size(), RunEnd::timeline));
    const std::vector<std::string> lines = lines_of(said);
    if (!c.says) {
        EXPECT_TRUE(lines.empty()) << said;
    } else {
        ASSERT_EQ(lines.size(), 1u) << said;
        EXPECT_NE(lines[0].find("tess.ogg"), std::string::npos) << said;
    }
    if (c.tone) {
        EXPECT_GT(tone_level, 0.2f) << "the music was not heard";
    } else {
        EXPECT_EQ(tone_level, 0.0f);
    }
}

// What the renderer does with the same file: decode at most the run's length (plus one window),
// then read the spectrum at any time of the run.
TEST_P(HostileMusic, OfflineAnalysisLoadsWhatItCanWithinTheRun) {
    const MusicCase& c = GetParam();
    constexpr std::int64_t kRunFrames = std::int64_t{118000 + 100} * 44100 / 1000;
    DecodedMusic music;
    EXPECT_EQ(music.load(path_.c_str(), 44100, kRunFrames), c.usable);
    float spectrum[1024];
    EXPECT_EQ(music.cut_short(), c.usable && c.says);
    if (!c.usable) {
        EXPECT_EQ(music.frames(), 0);
        music.spectrum_at(1000, spectrum);
        for (float v : spectrum) ASSERT_EQ(v, 0.0f);
        return;
    }
    EXPECT_EQ(music.rate(), 44100);
    if (!c.tone && c.says) {
        EXPECT_EQ(music.frames(), 0);  // cut before its first whole audio page: nothing to play
        return;
    }
    EXPECT_GT(music.frames(), 44100);
    EXPECT_LE(music.frames(), kRunFrames);
    if (c.tone) {
        music.spectrum_at(1000, spectrum);
        EXPECT_NEAR(spectrum[kToneBin], 0.5f, 0.05f);
    } else {
        EXPECT_EQ(music.frames(), kRunFrames);  // ten hours: only the run's span is decoded
        music.spectrum_at(117000, spectrum);
        for (float v : spectrum) ASSERT_EQ(v, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileMusic, ::testing::ValuesIn(music_cases()),
                         [](const auto& info) { return test_name(info.param.name); });

// The ten-hour file is what it claims: a complete stream of that length that opens at once.
TEST(LongSilence, IsACompleteTenHourStream) {
    ScratchDir dir;
    const std::string path = dir.file("long.ogg");
    write_long_silence(path, std::int64_t{10} * 3600 * 8000);
    VorbisDecoder decoder;
    ASSERT_TRUE(decoder.open(path.c_str()));
    EXPECT_EQ(decoder.total_frames(), std::int64_t{10} * 3600 * 8000);
    EXPECT_EQ(decoder.rate(), 8000);
    std::vector<float> out(2 * 4096);
    std::int64_t frames = 0;
    int rate = 0;
    for (int i = 0; i < 100; ++i) {
        const int got = decoder.read_stereo(out.data(), 4096, &rate);
        ASSERT_GT(got, 0);
        frames += got;
        for (int k = 0; k < 2 * got; ++k) ASSERT_EQ(out[static_cast<std::size_t>(k)], 0.0f);
    }
    EXPECT_GT(frames, 100 * 200);
}

// A file that claims an absurd length (its last granule position) is decoded as long as it really
// is, without reserving memory for the claim.
TEST(ClaimedLength, AnAbsurdClaimCostsNothing) {
    ScratchDir dir;
    const std::string path = dir.file("claims.ogg");
    write_fixture(path, sine_on_all_channels(2, 44100, 1.0, 495.0, 0.5), 2, 44100);
    for (const std::int64_t claim : {std::int64_t{1} << 40, std::int64_t{1} << 62, INT64_MAX - 1}) {
        claim_length(path, claim);
        DecodedMusic music;
        ASSERT_TRUE(music.load(path.c_str(), 44100)) << claim;
        EXPECT_GT(music.frames(), 40000) << claim;
        EXPECT_LT(music.frames(), 2 * 44100) << claim;
        EXPECT_LT(music.stereo().capacity(), std::size_t{64} << 20) << claim;
    }
}

}  // namespace
}  // namespace tessora::testing
