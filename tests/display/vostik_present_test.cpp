// Tests of vostik_present over the scripted window system: call order, row conversion with wide
// pitches, activity, lost surfaces, failed locks, pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "scripted_display_fixture.h"
#include "tests/support/call_order.h"
#include "tests/support/scripted_clock.h"

namespace tessora::test {
namespace {

using platform::kMessageActivateApp;
using platform::pixel_format_for_depth;
using platform::ScriptedClock;
using testing::count_calls;
using testing::in_order;

// The surface bytes of one frame pixel, written from the channels (independent of the converters'
// shifts).
std::vector<std::uint8_t> expected_pixel(std::uint32_t v, std::uint32_t bits) {
    const std::uint32_t r = (v >> 16) & 0xFF;
    const std::uint32_t g = (v >> 8) & 0xFF;
    const std::uint32_t b = v & 0xFF;
    std::uint32_t word = 0;
    switch (bits) {
        case 32:
            return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(v >> 24)};
        case 24:
            return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
        case 16:
            word = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
            break;
        case 15:
            word = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
            break;
    }
    return {std::uint8_t(word), std::uint8_t(word >> 8)};
}

// Every row of `buffer` holds the converted frame row and nothing was written between the rows.
::testing::AssertionResult holds_frame(const platform::ScriptedBuffer* buffer,
                                       const std::vector<std::uint32_t>& frame,
                                       std::uint32_t bits) {
    if (buffer == nullptr) return ::testing::AssertionFailure() << "no buffer";
    const std::size_t bytes = bits == 15 ? 2 : bits / 8;
    for (std::uint32_t y = 0; y < buffer->height; ++y) {
        const std::uint8_t* row = buffer->row(y);
        for (std::uint32_t x = 0; x < buffer->width; ++x) {
            const auto want = expected_pixel(frame[std::size_t{y} * kWidth + x], bits);
            if (std::memcmp(row + x * bytes, want.data(), bytes) != 0) {
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
            }
        }
        for (std::size_t i = buffer->width * bytes; i < static_cast<std::size_t>(buffer->pitch);
             ++i) {
            if (row[i] != platform::kScriptedFill) {
                return ::testing::AssertionFailure()
                       << "row " << y << " padding byte " << i << " was written";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ScriptedDisplay, FullScreenPresentConvertsIntoTheBackBufferAndFlips) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    EXPECT_TRUE(in_order(calls, {"primary.is_lost", "back.lock(null, size=108, flags=1)",
                                 "back.unlock", "primary.flip(null, flags=1)", "pace_frame"}));
    EXPECT_EQ(count_calls(calls, "back.is_lost"), 0u)
        << "the back buffer of a flip chain is not tested by itself";
    EXPECT_EQ(count_calls(calls, "primary.flip"), 1u);
    EXPECT_TRUE(holds_frame(system.front_buffer(), frame, 32))
        << "the flip shows the converted frame";
}

TEST_F(ScriptedDisplay, WindowedPresentBlitsTheWholeSurfaceOntoTheClientArea) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    // The whole surface onto the whole client area, placed where the window is on the screen.
    EXPECT_TRUE(in_order(
        calls,
        {"offscreen.lock(null, size=108, flags=1)", "offscreen.unlock",
         "primary.blit(4,23,644,503 <- offscreen 0,0,640,480, flags=0x1000000)", "pace_frame"}));
    EXPECT_EQ(count_calls(calls, "primary.blit"), 1u);
    EXPECT_EQ(count_calls(calls, "primary.flip"), 0u) << "a window is never flipped";
    EXPECT_TRUE(holds_frame(system.back_buffer(), frame, 32));
}

TEST_F(ScriptedDisplay, EveryDepthWritesOnlyEachRowsPixelsWhenThePitchIsWider) {
    for (const std::uint32_t depth : {32u, 24u, 16u, 15u}) {
        for (const std::int32_t padding : {0, 1, 7, 64}) {
            SCOPED_TRACE(::testing::Message()
                         << depth << " bits, " << padding << " bytes of padding per row");
            platform::ScriptedWindowSystem local;
            local.script.desktop_format = pixel_format_for_depth(depth);
            local.script.pitch_padding = padding;
            platform::install_window_system(&local);

            ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
            vostik_present(frame.data());
            EXPECT_TRUE(holds_frame(local.back_buffer(), frame, depth));
            vostik_close();
            platform::install_window_system(&system);
        }
    }
}

TEST_F(ScriptedDisplay, FullScreenWhileInactiveDropsFramesAndTheNextActivePresentRestoresFirst) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    deliver_by_pump(kMessageActivateApp, 0);
    ASSERT_EQ(vostik_state().active, 0);

    system.lose_surfaces();
    const std::vector<std::uint8_t> shown_before = system.front_buffer()->bytes;
    const std::vector<std::string> paced_only = {"pace_frame"};
    EXPECT_EQ(calls_of([&] { vostik_present(frame.data()); }), paced_only)
        << "no lock, no conversion, no flip; only the frame's time";
    EXPECT_EQ(calls_of([&] { vostik_present(frame.data()); }), paced_only);
    EXPECT_EQ(system.front_buffer()->bytes, shown_before);

    deliver_by_pump(kMessageActivateApp, 1);
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    EXPECT_TRUE(
        in_order(calls, {"primary.is_lost", "primary.restore", "back.lock(null, size=108, flags=1)",
                         "back.unlock", "primary.flip(null, flags=1)", "pace_frame"}))
        << "the lost surfaces are restored before the frame is drawn";
    EXPECT_TRUE(holds_frame(system.front_buffer(), frame, 32));
}

TEST_F(ScriptedDisplay, ADeactivationDuringAFlipDropsTheFollowingFrames) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    system.script.messages.push_back({"primary.flip", kMessageActivateApp, 0, 0, false});
    vostik_present(frame.data());
    EXPECT_EQ(vostik_state().active, 0);
    EXPECT_EQ(calls_of([&] { vostik_present(frame.data()); }),
              std::vector<std::string>{"pace_frame"});
}

TEST_F(ScriptedDisplay, WindowedPresentsWhileInactiveAndRestoresEachLostSurface) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    deliver_by_pump(kMessageActivateApp, 0);
    ASSERT_EQ(vostik_state().active, 0);
    system.lose_surfaces();

    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    EXPECT_TRUE(
        in_order(calls, {"primary.restore", "offscreen.lock", "primary.blit", "pace_frame"}));
    EXPECT_TRUE(in_order(calls, {"offscreen.restore", "offscreen.lock(null, size=108, flags=1)",
                                 "offscreen.unlock", "primary.blit"}))
        << "each lost surface is restored before the frame is drawn and shown";
    EXPECT_TRUE(holds_frame(system.back_buffer(), frame, 32));
}

// After the desktop's resolution or depth changed, a restore or a blit must report the new mode
// once and show the frame in it, not report the wrong mode on every frame and stay blank.
TEST_F(ScriptedDisplay, WindowedAfterTheDesktopsModeChangedShowsTheFrameInTheNewDepth) {
    struct Case {
        const char* name;
        std::uint32_t depth;  // the desktop's depth after the change
        bool lost;            // the old surfaces are lost too (else only the blit tells)
        bool repaint_first;   // a repaint's blit meets the change before the next frame
    };
    const Case cases[] = {
        {"32 to 16 bits, restore tells", 16, true, false},
        {"32 to 24 bits, blit tells", 24, false, false},
        {"32 to 15 bits, a repaint tells", 15, false, true},
        {"32 bits, new resolution, restore tells", 32, true, false},
    };
    // What the frame that meets the change must do, once it knows: both old surfaces go, new ones
    // are made with the clipper on the new screen, the new format decides the converter, and the
    // frame is converted and shown.
    const std::vector<std::string> remake = {
        "offscreen.release",
        "primary.release",
        "create_surface(size=108, flags=0x1, caps=0x200)",
        "create_surface(size=108, flags=0x7, caps=0x40, width=640, height=480)",
        "primary.set_clipper(clipper)",
        "primary.get_pixel_format(size=32)",
        "primary.is_lost",
        "offscreen.is_lost",
        "offscreen.lock(null, size=108, flags=1)",
        "offscreen.unlock",
        "client_to_screen(w1, 0,0)",
        "get_client_rect(w1)",
        "primary.blit(4,23,644,503 <- offscreen 0,0,640,480, flags=0x1000000)",
        "pace_frame",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedWindowSystem local;
        platform::install_window_system(&local);
        ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
        vostik_present(frame.data());
        ASSERT_TRUE(holds_frame(local.back_buffer(), frame, 32));

        local.change_desktop_mode(pixel_format_for_depth(c.depth), c.lost);
        if (c.repaint_first) {
            vostik_window_proc(vostik_state().window, platform::kMessagePaint, 0, 0);
        }
        const std::size_t mark = local.calls.size();
        vostik_present(frame.data());
        const std::vector<std::string> calls = {local.calls.begin() + std::ptrdiff_t(mark),
                                                local.calls.end()};
        // From the first release on (none: the old surfaces were kept).
        const auto released = std::find(calls.begin(), calls.end(), "offscreen.release");
        EXPECT_EQ(std::vector<std::string>(released, calls.end()), remake);
        EXPECT_EQ(vostik_state().pixel_format, pixel_format_for_depth(c.depth));
        EXPECT_TRUE(holds_frame(local.back_buffer(), frame, c.depth))
            << "the new surface holds the frame in the desktop's new depth";

        // The next frame goes the usual way over the new surfaces: the remake's last eight calls.
        const std::vector<std::string> usual(remake.end() - 8, remake.end());
        const std::size_t next = local.calls.size();
        vostik_present(frame.data());
        EXPECT_EQ(
            std::vector<std::string>(local.calls.begin() + std::ptrdiff_t(next), local.calls.end()),
            usual);
        vostik_close();
        platform::install_window_system(&system);
    }
}

// A desktop that changes to a depth the display cannot write (8 bits, palette-indexed) drops the
// frames, tries again with each one, and shows them once the desktop has a usable depth again.
TEST_F(ScriptedDisplay, WindowedOnADesktopChangedToAnUnusableDepthShowsFramesWhenItChangesBack) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    system.change_desktop_mode(pixel_format_for_depth(8), true);
    vostik_present(frame.data());
    EXPECT_EQ(vostik_state().converter, nullptr);
    const auto retried = calls_of([&] { vostik_present(frame.data()); });
    EXPECT_EQ(std::count(retried.begin(), retried.end(), "primary.get_pixel_format(size=32)"), 1);
    EXPECT_EQ(std::count_if(
                  retried.begin(), retried.end(),
                  [](const std::string& call) { return call.find(".lock(") != std::string::npos; }),
              0)
        << "nothing is converted without a converter";

    system.change_desktop_mode(pixel_format_for_depth(16), true);
    vostik_present(frame.data());
    EXPECT_TRUE(holds_frame(system.back_buffer(), frame, 16));
}

// Full-screen, the program owns the display mode: a restore that reports another mode changes
// nothing of what it did before (the frame is dropped, no surface is made anew).
TEST_F(ScriptedDisplay, FullScreenKeepsItsSurfacesWhenARestoreReportsAnotherMode) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    system.change_desktop_mode(pixel_format_for_depth(16), true);
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    EXPECT_TRUE(
        in_order(calls, {"primary.restore", "back.lock(null, size=108, flags=1)", "pace_frame"}));
    for (const char* remade :
         {"create_surface", "primary.release", "back.release", "primary.flip", "back.unlock"}) {
        EXPECT_EQ(count_calls(calls, remade), 0u) << remade;
    }
}

TEST_F(ScriptedDisplay, AFrameWhoseLockFailsIsDropped) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    const std::vector<std::uint8_t> back_before = system.back_buffer()->bytes;
    system.script.lock_result = platform::kErrorFailed;
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    EXPECT_TRUE(in_order(calls, {"back.lock(null, size=108, flags=1)", "pace_frame"}));
    EXPECT_EQ(count_calls(calls, "back.unlock") + count_calls(calls, "primary.flip"), 0u)
        << "neither unlock nor flip after a failed lock";
    EXPECT_EQ(system.back_buffer()->bytes, back_before);
}

// A full-screen intro that lost the focus shows nothing, but its passes must still be spaced a
// frame apart: back to back they would pin a core and the swarm would race ahead.
TEST_F(ScriptedDisplay, PassesThatShowNothingAreSpacedLikeThoseThatPresent) {
    using namespace std::chrono;
    ScriptedClock clock;
    const auto frame_time = ceil<steady_clock::duration>(duration<double>(1.0 / 60));
    platform::FramePacer pacer(clock, frame_time);
    system.pacer = &pacer;
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);

    // Passes 0-3 presented, 4-7 dropped (inactive), 8-9 presented again; each works 3 ms.
    std::vector<platform::SteadyTime> ends;
    std::vector<bool> flipped;
    for (int pass = 0; pass < 10; ++pass) {
        if (pass == 4) deliver_by_pump(kMessageActivateApp, 0);
        if (pass == 8) deliver_by_pump(kMessageActivateApp, 1);
        clock.time += milliseconds(3);
        const auto calls = calls_of([&] { vostik_present(frame.data()); });
        flipped.push_back(std::find(calls.begin(), calls.end(), "primary.flip(null, flags=1)") !=
                          calls.end());
        ends.push_back(clock.time);
    }
    EXPECT_EQ(flipped,
              (std::vector<bool>{true, true, true, true, false, false, false, false, true, true}));
    for (std::size_t i = 1; i < ends.size(); ++i) {
        EXPECT_EQ(ends[i] - ends[i - 1], frame_time) << "between passes " << i - 1 << " and " << i;
    }
    system.pacer = nullptr;
}

TEST_F(ScriptedDisplay, WithoutADisplayPassesAreStillSpacedByTheFrameTime) {
    using namespace std::chrono;
    ScriptedClock clock;
    platform::FramePacer pacer(clock, milliseconds(16));
    platform::ScriptedWindowSystem local;
    local.script.library_missing = true;
    local.pacer = &pacer;
    platform::install_window_system(&local);
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 0);
    platform::SteadyTime last{};
    for (int pass = 0; pass < 5; ++pass) {
        clock.time += milliseconds(1);
        vostik_present(frame.data());
        if (pass > 0) {
            EXPECT_EQ(clock.time - last, milliseconds(16));
        }
        last = clock.time;
    }
    vostik_close();
    platform::install_window_system(&system);
}

TEST(FramePacer, SleepsOnlyWhatThePassLeftOfItsFrameTime) {
    using namespace std::chrono;
    ScriptedClock clock;
    platform::FramePacer pacer(clock, milliseconds(16));
    struct Step {
        milliseconds work;
        milliseconds returns_at;  // since the start
    };
    // The first pace returns at once; a pass longer than the frame time is not held further.
    const Step steps[] = {{milliseconds(5), milliseconds(5)},
                          {milliseconds(2), milliseconds(21)},
                          {milliseconds(30), milliseconds(51)},
                          {milliseconds(0), milliseconds(67)}};
    const platform::SteadyTime start = clock.time;
    for (const Step& s : steps) {
        clock.time += s.work;
        pacer.pace();
        EXPECT_EQ(clock.time - start, s.returns_at);
    }
    platform::FramePacer off(clock, steady_clock::duration::zero());
    const platform::SteadyTime before = clock.time;
    off.pace();
    off.pace();
    EXPECT_EQ(clock.time, before);
}

}  // namespace
}  // namespace tessora::test
