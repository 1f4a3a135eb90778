// Tests of the intro's run against scripted platform services and the recording display (vostik's
// three functions): start-up order, exits, timeline, keys. What vostik itself does underneath is
// tests/display's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/launcher.h"
#include "driver/options.h"
#include "port/interrupt_flag.h"
#include "tests/support/call_order.h"
#include "tests/support/fake_audio.h"
#include "tests/support/intro_fixture.h"
#include "tests/support/recording_display.h"

namespace tessora::testing {
namespace {

using Input = platform::ScriptedDesktop::DialogInput;

// The intro over the scripted platform and the recording display with the fake audio library,
// whose calls join the log.
class IntroTest : public ::testing::Test, public ScriptedIntro {
  protected:
    IntroTest() : ScriptedIntro(recording_display().calls) {
        display.reset();
        audio.on_record = [this](const std::string& s) { record(s); };
    }

    std::int32_t run(const std::vector<std::uint32_t>& times, std::uint32_t start = 1000,
                     const IntroStart& from = IntroStart{}) {
        return ScriptedIntro::run(audio, times, start, from);
    }
    std::size_t count(const std::string& prefix) { return count_calls(log(), prefix); }
    std::size_t first(const std::string& prefix) { return find_call(log(), prefix); }

    FakeAudio audio;
    RecordingDisplay& display = recording_display();
};

// The display as the driver opens it: the frame's size, no title of its own ("": the program's
// name where the platform shows one), full-screen or windowed.
const std::string kOpenFullScreen = "display.open(\"\", 640, 480, 1)";
const std::string kOpenWindow = "display.open(\"\", 640, 480, 0)";

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::size_t kTitlePixel =
    230 * 640 + 280;  // the title's first letter paints its own corner

TEST_F(IntroTest, StartUpRunsInItsOrderAndShutsDownAfterTheLoop) {
    EXPECT_EQ(run({0, 118000}), 0);
    const auto& l = log();
    // Start-up: the version before all else; output, music and launcher before the display; the
    // music starts once the display is up, and the start stamp is read after it.
    EXPECT_TRUE(in_order(l, {
                                "audio.version_word",
                                "desktop.foreground_window",  // the output's window
                                "audio.init_output 1 44100 0",
                                "audio.create_file_stream tess.ogg 0 0 0",
                                "desktop.dialog_box 101 owner=0 param=0",
                                kOpenFullScreen + " -> 1",
                                "audio.play 7 continue",
                                "desktop.milliseconds",
                            }));
    EXPECT_LT(first("audio.play"), first("desktop.milliseconds"))
        << "the start stamp is read first";
    EXPECT_EQ(count("display.open"), 1u);
    // Presses made before the run are forgotten: one poll of each key before the first pass.
    const std::vector<std::string> before_first_pass(
        l.begin(), l.begin() + static_cast<std::ptrdiff_t>(first("audio.fetch_data")));
    for (const char* key : {"down", "up", "escape"}) {
        EXPECT_EQ(count_calls(before_first_pass, std::string("desktop.key_pressed ") + key), 1u)
            << key;
    }
    EXPECT_LT(first("desktop.milliseconds"), first("desktop.key_pressed"));
    // A pass: the spectrum, the frame presented, then the keys; the frame is the run's own.
    const std::size_t pass = first("audio.fetch_data 7 2147483650");
    EXPECT_LT(find_call(l, "display.present", pass), find_call(l, "desktop.key_pressed", pass))
        << "the pass polled a key before it presented its frame";
    EXPECT_TRUE(in_order(
        l, {"audio.fetch_data 7 2147483650", "display.present", "desktop.key_pressed escape"}));
    EXPECT_EQ(display.last_frame, state->buffers.frame);
    // Shutdown after the loop: the music stops and is released before the display closes, once.
    EXPECT_TRUE(in_order(l, {"audio.stop_output", "audio.release", "display.close"}));
    EXPECT_EQ(count("display.close"), 1u);
    EXPECT_EQ(find_call(l, "audio.fetch_data", first("audio.stop_output")), l.size())
        << "a pass ran after the shutdown began";
    EXPECT_EQ(count("audio.set_output_volume"), 0u);  // sound stays on
    // The images and the font were ready before the version check.
    EXPECT_EQ(state->font.glyph_count, 31);
    EXPECT_EQ(count("audio.fetch_data"), 2u);
    EXPECT_EQ(count("display.present"), 2u);
}

TEST_F(IntroTest, WrongAudioVersionShowsTheBoxAndStopsWithZero) {
    for (std::uint32_t version :
         {0u, 0x00010001u, 0x00010003u, 0x00020004u, 0x01010002u, 0xFFFFFFFFu}) {
        audio.calls.clear();
        display.calls.clear();
        audio.version = version;
        EXPECT_EQ(run({0}), 0) << std::hex << version;
        EXPECT_EQ(count("desktop.message_box owner=0 text=\"BASS version 2.1 was not loaded\" "
                        "caption=\"Incorrect BASS.DLL\" style=0"),
                  1u);
        EXPECT_EQ(count("desktop.dialog_box"), 0u);
        EXPECT_EQ(count("audio.init_output"), 0u);
        EXPECT_EQ(count("audio.create_file_stream"), 0u);
        EXPECT_TRUE(display.calls.empty());
        EXPECT_EQ(state->font.glyph_count, 31);  // decoded before the check
    }
}

TEST_F(IntroTest, CancelledLauncherEndsWithOneAndNothingShownOrPlayed) {
    for (Input::Kind kind : {Input::Kind::escape, Input::Kind::close}) {
        display.calls.clear();
        audio.calls.clear();
        desktop.script.dialog_input = {{kind, 0}};
        EXPECT_EQ(run({0}), 1);
        EXPECT_TRUE(display.calls.empty());
        EXPECT_EQ(std::count(audio.calls.begin(), audio.calls.end(), "audio.play 7 continue"), 0);
        EXPECT_EQ(audio.calls.back(), "audio.create_file_stream tess.ogg 0 0 0");
    }
}

TEST_F(IntroTest, ClickOnTheButtonAndAFailedDialogBothStartTheRun) {
    desktop.script.dialog_input = {{Input::Kind::click, 1}};
    EXPECT_EQ(run({0, 118000}), 0);
    EXPECT_EQ(count("audio.play"), 1u);
    desktop.script.dialog_fails = true;
    EXPECT_EQ(run({0, 118000}), 0);
    EXPECT_EQ(count("audio.play"), 1u);
}

TEST_F(IntroTest, EscHeldAtTheStartComputesAndPresentsExactlyOneFrame) {
    desktop.script.keys = [](platform::Key key, std::uint64_t) {
        return key == platform::Key::escape;
    };
    EXPECT_EQ(run({0}), 0);
    EXPECT_EQ(count("audio.fetch_data"), 1u);
    EXPECT_EQ(count("display.present"), 1u);
    EXPECT_EQ(count("audio.stop_output"), 1u);
}

TEST_F(IntroTest, InterruptsEndEveryRunAndCloseRequestsOnlyAWindowedOne) {
    using platform::StopRequest;
    struct Case {
        bool fullscreen;
        StopRequest request;  // reported from the second poll on
        std::int32_t exit_code;
        std::size_t passes;
    };
    const Case cases[] = {
        {true, StopRequest::interrupt, kExitInterrupted, 2},
        {false, StopRequest::interrupt, kExitInterrupted, 2},
        {false, StopRequest::close, 0, 2},
        {true, StopRequest::close, 0, 4},  // ignored: the run reaches 118000 ms
    };
    for (const Case& c : cases) {
        desktop.script.stop = [&c](std::uint64_t poll) {
            return poll >= 1 ? c.request : StopRequest::none;
        };
        IntroStart from;
        from.fullscreen = c.fullscreen;
        from.launcher = false;
        const std::string what = std::string(c.fullscreen ? "full-screen " : "windowed ") +
                                 (c.request == StopRequest::close ? "close" : "interrupt");
        EXPECT_EQ(run({0, 10, 20, 118000}, 1000, from), c.exit_code) << what;
        EXPECT_EQ(count("audio.fetch_data"), c.passes) << what;
        // The shutdown is Esc's: the music stops before the display closes.
        ASSERT_EQ(count("audio.stop_output"), 1u) << what;
        ASSERT_EQ(count("display.close"), 1u) << what;
        EXPECT_LT(first("audio.stop_output"), first("display.close")) << what;
    }
}

TEST_F(IntroTest, FullScreenThatCannotBeOpenedFallsBackToAWindowWhichCloseRequestsEnd) {
    display.script.open_results = {0, 1};  // a screen that cannot switch modes shows a window
    desktop.script.stop = [](std::uint64_t poll) {
        return poll >= 1 ? platform::StopRequest::close : platform::StopRequest::none;
    };
    IntroStart from;
    from.launcher = false;
    EXPECT_EQ(run({10, 20, 30}, 0, from), 0);
    EXPECT_EQ(notes(), "tessora: full-screen could not be opened; the intro runs in a window\n");
    // What the failed full-screen open made was taken down before the window was opened, and the
    // window was closed at the end.
    EXPECT_TRUE(in_order(log(), {kOpenFullScreen + " -> 0", "display.close", kOpenWindow + " -> 1",
                                 "audio.play", "display.present", "display.close"}));
    EXPECT_EQ(count("display.open"), 2u);
    EXPECT_EQ(count("display.close"), 2u);
    EXPECT_EQ(count("audio.fetch_data"), 2u);  // the window's close request ended the run
}

TEST_F(IntroTest, TitleAppearsOnlyAfter98000) {
    desktop.script.keys = [](platform::Key key, std::uint64_t) {
        return key == platform::Key::escape;
    };
    run({98000});
    EXPECT_NE(state->buffers.frame[kTitlePixel], kRed);
    state = std::make_unique<IntroState>();
    run({98001});
    EXPECT_EQ(state->buffers.frame[kTitlePixel], kRed);
}

TEST_F(IntroTest, ThePassReading118000IsPresentedAndIsTheLast) {
    EXPECT_EQ(run({0, 117999, 118000, 118001}), 0);
    EXPECT_EQ(count("audio.fetch_data"), 3u);
    EXPECT_EQ(count("display.present"), 3u);
    EXPECT_EQ(find_call(log(), "display.present", first("audio.stop_output")), log().size())
        << "a frame was presented after the shutdown began";
}

TEST_F(IntroTest, ClockWrapAndBackwardJumpsAreReadAsSignedDifferences) {
    // Start stamp just below 2^32: readings wrap past zero and still count up from the stamp.
    EXPECT_EQ(run({0, 50, 117999, 118000}, 0xFFFFFF00u), 0);
    EXPECT_EQ(count("audio.fetch_data"), 4u);
    // A clock that jumps back gives negative elapsed times; the run goes on until 118000.
    EXPECT_EQ(run({0, 0xFFFFF000u, 0xFFFFFFFFu, 118000}), 0);
    EXPECT_EQ(count("audio.fetch_data"), 4u);
}

TEST_F(IntroTest, HeldUpKeyFlipsTheTopBarOncePerPass) {
    // Poll 0 is the one before the first pass; the key is held from the first pass on.
    desktop.script.keys = [](platform::Key key, std::uint64_t poll) {
        return key == platform::Key::up && poll >= 1 && poll < 6;
    };
    run({0, 10, 20, 30, 40, 118000});
    EXPECT_FALSE(intro_options().bars.top);  // five flips from on
    EXPECT_FALSE(intro_options().bars.bottom);
    desktop.script.keys = [](platform::Key key, std::uint64_t poll) {
        return key == platform::Key::down && poll >= 1 && poll < 4;
    };
    run({0, 10, 20, 118000});
    EXPECT_TRUE(intro_options().bars.bottom);  // three flips from off; options reset at each run
    EXPECT_TRUE(intro_options().bars.top);
}

TEST_F(IntroTest, KeysPressedBeforeTheRunDoNotCountInItsFirstPass) {
    // Each key reports a press once, at its first poll: a press made before the run that the
    // desktop remembered (Esc in a console, Up to recall the command).
    struct Case {
        platform::Key key;
        bool top;
        bool bottom;
    };
    const Case cases[] = {
        {platform::Key::escape, true, false},
        {platform::Key::up, true, false},
        {platform::Key::down, true, false},
    };
    for (const Case& c : cases) {
        desktop.script.keys = [&c](platform::Key key, std::uint64_t poll) {
            return key == c.key && poll == 0;
        };
        EXPECT_EQ(run({0, 10, 20, 118000}), 0);
        EXPECT_EQ(count("audio.fetch_data"), 4u) << static_cast<int>(c.key);
        EXPECT_EQ(intro_options().bars.top, c.top) << static_cast<int>(c.key);
        EXPECT_EQ(intro_options().bars.bottom, c.bottom) << static_cast<int>(c.key);
    }
}

TEST_F(IntroTest, SilentSpectrumFlashesEveryPass) {
    desktop.script.keys = [](platform::Key key, std::uint64_t) {
        return key == platform::Key::escape;
    };
    run({0});
    const IntroBuffers& b = state->buffers;
    for (std::size_t k = 60 * 640; k < 420 * 640; ++k) {
        ASSERT_EQ(b.source[k], b.frame[k] << 16) << k;
    }
}

// The flash limiter: with silence every pass fires, and only three flashes happen in any second
// unless --exact-flashes. Whether the last pass flashed shows in the source layer: a flash copies
// the frame, shifted, into its middle rows.
TEST_F(IntroTest, TheFlashLimiterLetsThreeSilentPassesFlashInASecondUnlessExact) {
    struct Case {
        std::vector<std::uint32_t> times;  // ms of the passes; Esc after the last
        bool limit_flashes;
        bool last_flashes;
    };
    const Case cases[] = {
        {{0, 10, 20, 30}, true, false},       // a fourth within the second: refused
        {{0, 10, 20, 999}, true, false},      // 999 ms after the first: still refused
        {{0, 10, 20, 1000}, true, true},      // a whole second after the first: allowed
        {{0, 10, 20, 30, 1010}, true, true},  // the refused one took no place
        {{0, 10, 20, 30}, false, true},       // --exact-flashes: every pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.times) + (c.limit_flashes ? " limited" : " exact"));
        const std::uint64_t last = c.times.size() - 1;
        // Poll 0 of each key comes before the first pass; pass n polls it the (n + 1)-th time.
        desktop.script.keys = [last](platform::Key key, std::uint64_t poll) {
            return key == platform::Key::escape && poll > last;
        };
        IntroStart start;
        start.limit_flashes = c.limit_flashes;
        state = std::make_unique<IntroState>();
        run(c.times, 1000, start);
        ASSERT_EQ(count("audio.fetch_data"), c.times.size());
        const IntroBuffers& b = state->buffers;
        bool flashed = true;
        for (std::size_t k = 60 * 640; k < 420 * 640 && flashed; ++k) {
            flashed = b.source[k] == b.frame[k] << 16;
        }
        EXPECT_EQ(flashed, c.last_flashes);
    }
}

TEST_F(IntroTest, SoundOffMutesAndFullScreenOffOpensAWindow) {
    // A launcher with both check boxes: clicking each unticks it and turns its option off.
    DialogTemplate& t = desktop.script.dialog_template;
    DialogItem box = t.items[0];
    box.style = 0x50010003;  // automatic check box
    box.window_class = DialogName{true, kDialogClassButton, {}};
    box.id = kSoundCheckBoxId;
    box.y = 20;
    t.items.push_back(box);
    box.id = kFullscreenCheckBoxId;
    box.y = 40;
    t.items.push_back(box);
    t.cy = 60;
    desktop.script.dialog_input = {{Input::Kind::click, kSoundCheckBoxId},
                                   {Input::Kind::click, kFullscreenCheckBoxId},
                                   {Input::Kind::enter, 0}};
    EXPECT_EQ(run({0, 118000}), 0);
    EXPECT_EQ(count("audio.set_output_volume 0"), 1u);
    EXPECT_LT(first("audio.set_output_volume"), first("display.open"));
    EXPECT_EQ(count(kOpenWindow), 1u);
    EXPECT_EQ(count("display.open"), 1u);  // no full-screen attempt
}

TEST_F(IntroTest, MissingMusicAndDisplayAreNotedAndTheRunStillEnds) {
    audio.stream_handle = 0;
    display.script.open_results = {0};  // neither full-screen nor a window
    EXPECT_EQ(run({118000}, 0), 0);
    const std::string s = notes();
    EXPECT_NE(s.find("tess.ogg"), std::string::npos) << s;
    EXPECT_NE(s.find("display"), std::string::npos) << s;
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 2);
    EXPECT_EQ(count("audio.fetch_data 0"), 1u);
    EXPECT_EQ(count("audio.release"), 1u);
    // Both opens were tried, and each was closed; the frame still went to the display, which shows
    // nothing after a failed open but keeps the passes apart.
    EXPECT_TRUE(in_order(log(), {kOpenFullScreen + " -> 0", "display.close", kOpenWindow + " -> 0",
                                 "display.present", "audio.release", "display.close"}));
}

TEST_F(IntroTest, CommandLineChoicesTakeTheLaunchersPathAndSkipOnlyTheLauncherItself) {
    IntroStart from;
    from.fullscreen = false;
    from.sound = false;
    from.launcher = false;
    from.music = "/music/other.ogg";
    EXPECT_EQ(run({0, 118000}, 1000, from), 0);
    EXPECT_EQ(count("desktop.dialog_box"), 0u);
    EXPECT_EQ(count("audio.create_file_stream /music/other.ogg 0 0 0"), 1u);
    EXPECT_EQ(count("audio.set_output_volume 0"), 1u);
    EXPECT_LT(first("audio.set_output_volume"), first("display.open"));
    EXPECT_EQ(count(kOpenWindow), 1u);
    EXPECT_EQ(count("display.open"), 1u);
    EXPECT_EQ(count("audio.play 7 continue"), 1u);
    EXPECT_FALSE(intro_options().fullscreen);
    EXPECT_FALSE(intro_options().sound);
}

TEST_F(IntroTest, TheLauncherStillDecidesWhenTheCommandLineLeavesItUp) {
    IntroStart from;
    from.fullscreen = false;
    desktop.script.dialog_input = {{Input::Kind::escape, 0}};
    EXPECT_EQ(run({0}, 1000, from), 1);
    EXPECT_EQ(count("desktop.dialog_box"), 1u);
    EXPECT_FALSE(intro_options().fullscreen);  // what the launcher's check box would start from
}

TEST_F(IntroTest, TheNoteOnSilentMusicSaysWhereTessOggWasLookedForOrWhyTheFileFails) {
    audio.stream_handle = 0;
    struct Case {
        std::string music;
        std::string searched;
        std::string note;
    };
    const Case cases[] = {
        {"tess.ogg", "the working directory, /opt/x/bin, /usr/share/tessora",
         "tessora: tess.ogg was not found (looked in the working directory, /opt/x/bin, "
         "/usr/share/tessora); the intro runs silent\n"},
        {"/opt/x/bin/tess.ogg", "",
         "tessora: /opt/x/bin/tess.ogg could not be played: the file does not exist; the intro "
         "runs silent\n"},
        {"/", "",
         "tessora: / could not be played: the file is a directory; the intro runs silent\n"},
    };
    for (const Case& c : cases) {
        desktop.script.dialog_input = {{Input::Kind::escape, 0}};
        IntroStart from;
        from.music = c.music;
        from.music_searched = c.searched;
        EXPECT_EQ(run({0}, 1000, from), 1);
        EXPECT_EQ(notes(), c.note);
    }
}

}  // namespace
}  // namespace tessora::testing
