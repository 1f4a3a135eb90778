// Faults during the intro's run over the scripted platform: the audio device vanishing, lost
// surfaces, activation flapping, a clock that jumps or wraps, keys held throughout.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound_system.h"
#include "audio_fixtures.h"
#include "driver/options.h"
#include "music_cases.h"
#include "run_record.h"
#include "scoped_process_state.h"
#include "tests/support/call_order.h"
#include "tests/support/directdraw_intro.h"
#include "tests/support/fake_audio.h"
#include "tests/support/scripted_audio_output.h"

namespace tessora::testing {
namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::size_t kTitlePixel =
    230 * 640 + 280;  // the title's first letter paints its own corner

// Clock readings every `step` ms from 0 up to and including 118000.
std::vector<std::uint32_t> timeline(std::uint32_t step) {
    std::vector<std::uint32_t> times;
    for (std::uint32_t t = 0; t < 118000; t += step) times.push_back(t);
    times.push_back(118000);
    return times;
}

// The audio device stops pulling in the middle of the run (unplugged: no callback ever again, its
// queue frozen) and is closed underneath the library: the intro keeps to its own clock, sees the
// last spectrum, and ends at 118000 ms through its whole shutdown.
TEST(RunFaults, AudioDeviceVanishingMidRunLeavesTheClockAndTheEndAlone) {
    ScratchDir dir;
    const std::string path = dir.file("tess.ogg");
    write_fixture(path, sine_on_all_channels(2, 44100, 4.0, 44100.0 * kToneBin / 2048.0, 0.5), 2,
                  44100);
    const WorkingDirectory cwd(std::filesystem::path(path).parent_path());
    ScriptedAudioOutput* device = nullptr;
    SoundSystem sound([&](int, int rate, AudioSource& source) -> std::unique_ptr<AudioOutput> {
        auto out = std::make_unique<ScriptedAudioOutput>(rate, source);
        device = out.get();
        return out;
    });
    DirectDrawIntro intro;
    RecordingLibrary audio(sound);
    audio.on_record = [&](const std::string& s) { intro.record(s); };
    const std::vector<std::uint32_t> times = timeline(2000);
    constexpr std::size_t kGone = 12;               // the pass at which the device disappears
    std::vector<float> heard(times.size(), -1.0f);  // the tone's bin as each pass found it
    intro.each_pass = [&](std::size_t pass) {
        heard[pass] = intro.state->buffers.spectrum[kToneBin];
        ASSERT_NE(device, nullptr);
        if (pass < kGone) {
            device->pull(4096);
            device->set_queued(1024);
        } else if (pass == kGone) {
            device->close();  // gone: render is never called again, whatever the library asks
        }
    };
    const std::int32_t code = intro.run(audio, times, 7000);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(intro.passes(), times.size());
    EXPECT_TRUE(ran_and_ended(intro.log(), times.size(), RunEnd::timeline));
    EXPECT_EQ(intro.state->buffers.frame[kTitlePixel], kRed);  // the clock went on past 98000
    EXPECT_GT(heard[kGone - 1], 0.3f);                         // it played while it could
    for (std::size_t pass = kGone + 1; pass < times.size(); ++pass) {
        EXPECT_EQ(heard[pass], heard[kGone + 1]) << pass;  // the same window: nothing moved on
    }
}

// Every third pass all surfaces are lost (a mode switch, another program taking the screen): each
// such pass restores the primary before it locks, and every pass still presents its frame.
TEST(RunFaults, SurfacesLostEveryFewFramesAreRestoredAndEveryFrameIsPresented) {
    DirectDrawIntro intro;
    FakeAudio audio;
    const std::vector<std::uint32_t> times = timeline(3000);
    std::size_t losses = 0;
    intro.each_pass = [&](std::size_t pass) {
        if (pass % 3 == 1) {
            intro.windows.lose_surfaces();
            intro.windows.calls.push_back("test.lost");
            ++losses;
        }
    };
    const std::int32_t code = intro.run(audio, times, 1000);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(intro.passes(), times.size());
    EXPECT_EQ(count_calls(intro.log(), "display.primary.flip"), 2 + times.size());
    // Two restores come from the open's clear of the chain.
    EXPECT_EQ(count_calls(intro.log(), "display.primary.restore"), 2 + losses);
    const auto& calls = intro.windows.calls;
    for (std::size_t at = find_call(calls, "test.lost"); at < calls.size();
         at = find_call(calls, "test.lost", at + 1)) {
        const std::size_t restore = find_call(calls, "primary.restore", at);
        const std::size_t lock = find_call(calls, "back.lock", at);
        const std::size_t flip = find_call(calls, "primary.flip", at);
        EXPECT_LT(restore, lock) << "a lost pass locked before restoring (record " << at << ")";
        EXPECT_LT(lock, flip);
        EXPECT_LT(flip, calls.size());
    }
    // The last frame is what the screen shows (32-bit display: the words themselves).
    const platform::ScriptedBuffer* front = intro.windows.front_buffer();
    ASSERT_NE(front, nullptr);
    for (std::uint32_t y = 0; y < 480; y += 37) {
        EXPECT_EQ(std::memcmp(front->row(y), intro.state->buffers.frame + y * 640, 640 * 4), 0)
            << y;
    }
}

// Full screen, the program loses and regains the foreground after every pass: the frames computed
// while inactive are dropped (nothing locked or flipped), the others presented, and the run still
// ends with the pass that reads 118000.
TEST(RunFaults, ActivationTogglingEveryFrameDropsInactiveFramesAndEndsOnTime) {
    DirectDrawIntro intro;
    FakeAudio audio;
    const std::vector<std::uint32_t> times = timeline(1000);
    bool active = true;  // as the display library sees it when the next pass presents
    std::size_t expected_presents = 0;
    intro.each_pass = [&](std::size_t pass) {
        if (active) ++expected_presents;  // this pass presents as the state stands now
        // Delivered at this pass's first key poll, after its presentation.
        active = pass % 2 == 1;
        intro.windows.script.messages.push_back(
            {"pump_events", platform::kMessageActivateApp, active ? 1u : 0u, 0, false});
    };
    const std::int32_t code = intro.run(audio, times, 1000);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(intro.passes(), times.size());
    EXPECT_EQ(count_calls(intro.log(), "display.primary.flip"), 2 + expected_presents);
    EXPECT_EQ(count_calls(intro.log(), "display.back.lock"), 2 + expected_presents);
    EXPECT_EQ(expected_presents, (times.size() + 1) / 2);
}

// The clock read as the intro reads it: a 32-bit wrap-around difference from the start stamp,
// taken as signed. Backward jumps, wraps and huge leaps change only the passes' elapsed times.
struct ClockCase {
    const char* name;
    std::uint32_t start;                 // the start stamp
    std::vector<std::uint32_t> offsets;  // readings as start + offset (mod 2^32)
    std::size_t passes;                  // passes run; the last reads 118000 or more
};

class ClockFaults : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockFaults, ElapsedTimeIsTheSignedWrappingDifference) {
    const ClockCase& c = GetParam();
    DirectDrawIntro intro;
    FakeAudio audio;
    audio.on_record = [&](const std::string& s) { intro.record(s); };
    EXPECT_EQ(intro.run(audio, c.offsets, c.start), 0);
    EXPECT_EQ(intro.passes(), c.passes);
    EXPECT_TRUE(ran_and_ended(intro.log(), c.passes, RunEnd::timeline));
    EXPECT_EQ(intro.state->buffers.frame[kTitlePixel], kRed);  // the last pass drew the title
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockFaults,
    ::testing::Values(ClockCase{"wraps past zero",
                                0xFFFFFFFFu - 60000u,
                                {0, 30000, 59999, 60000, 60001, 100000, 118000},
                                7},
                      ClockCase{"stamp at the top", 0xFFFFFFFFu, {0, 1, 2, 117999, 118000}, 5},
                      ClockCase{"jumps back before the stamp",
                                5000,
                                {0, 99000, 0xFFFFF000u, 0xFFFFFFFFu, 50000, 118000},
                                6},
                      ClockCase{"jumps back after the title", 5000, {99000, 1000, 118000}, 3},
                      ClockCase{"leaps half the range ahead",
                                5000,
                                {0, 0x80000000u, 0x80000001u, 0xC0000000u, 117999, 118000},
                                6},
                      ClockCase{"largest positive difference ends", 5000, {0, 0x7FFFFFFFu, 0}, 2},
                      ClockCase{"stands still, then ends", 5000, {0, 0, 0, 0, 0, 0, 118000}, 7},
                      ClockCase{"reading just short of the end", 5000, {117999, 117999, 118000}, 3},
                      ClockCase{
                          "a negative reading goes on", 5000, {99000, 0x80000000u, 118000}, 3}),
    [](const auto& info) { return test_name(info.param.name); });

// Up and Down held for the whole run: both bars flip in every pass. Esc held: one pass only.
TEST(RunFaults, UpAndDownHeldFlipBothBarsInEveryPass) {
    DirectDrawIntro intro;
    FakeAudio audio;
    audio.on_record = [&](const std::string& s) { intro.record(s); };
    intro.desktop.script.keys = [](platform::Key key, std::uint64_t) {
        return key != platform::Key::escape;
    };
    const std::vector<std::uint32_t> times = timeline(5000);
    std::vector<BarFlags> seen;  // the flags as each pass starts
    intro.each_pass = [&](std::size_t) { seen.push_back(intro_options().bars); };
    EXPECT_EQ(intro.run(audio, times), 0);
    ASSERT_EQ(seen.size(), times.size());
    for (std::size_t pass = 0; pass < seen.size(); ++pass) {
        EXPECT_EQ(seen[pass].top, pass % 2 == 0) << pass;
        EXPECT_EQ(seen[pass].bottom, pass % 2 == 1) << pass;
    }
    EXPECT_TRUE(ran_and_ended(intro.log(), times.size(), RunEnd::timeline));
    EXPECT_EQ(intro_options().bars.top, times.size() % 2 == 0);
    EXPECT_EQ(intro_options().bars.bottom, times.size() % 2 == 1);
}

TEST(RunFaults, EscHeldForTheWholeRunEndsAfterOnePass) {
    DirectDrawIntro intro;
    FakeAudio audio;
    audio.on_record = [&](const std::string& s) { intro.record(s); };
    intro.desktop.script.keys = [](platform::Key, std::uint64_t) {
        return true;
    };  // every key, always
    EXPECT_EQ(intro.run(audio, timeline(1000)), 0);
    EXPECT_EQ(intro.passes(), 1u);
    EXPECT_TRUE(ran_and_ended(intro.log(), 1, RunEnd::escape));
    EXPECT_FALSE(intro_options().bars.top);  // Up and Down were polled before Esc in that pass
    EXPECT_TRUE(intro_options().bars.bottom);
}

}  // namespace
}  // namespace tessora::testing
