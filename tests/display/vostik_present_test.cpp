// Tests of vostik_present over the scripted window system: call order, row conversion with wide pitches, activity, lost surfaces, failed locks.
#include <gtest/gtest.h>

#include <cstring>

#include "scripted_display_fixture.h"

namespace tessora::test {
namespace {

using platform::kMessageActivateApp;
using platform::pixel_format_for_depth;

// The surface bytes of one frame pixel, written from the channels (independent of the converters' shifts).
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
    const std::vector<std::string> want = {
        "primary.is_lost",
        "back.lock(null, size=108, flags=1)",
        "back.unlock",
        "primary.flip(null, flags=1)",
    };
    EXPECT_EQ(calls, want) << "the back buffer of a flip chain is not tested by itself";
    EXPECT_TRUE(holds_frame(system.front_buffer(), frame, 32))
        << "the flip shows the converted frame";
}

TEST_F(ScriptedDisplay, WindowedPresentBlitsTheWholeSurfaceOntoTheClientArea) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    const std::vector<std::string> want = {
        "primary.is_lost",
        "offscreen.is_lost",
        "offscreen.lock(null, size=108, flags=1)",
        "offscreen.unlock",
        "client_to_screen(w1, 0,0)",
        "get_client_rect(w1)",
        "primary.blit(4,23,644,503 <- offscreen 0,0,640,480, flags=0x1000000)",
    };
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(holds_frame(system.back_buffer(), frame, 32));
}

TEST_F(ScriptedDisplay, EveryDepthWritesOnlyEachRowsPixelsWhenThePitchIsWider) {
    for (const std::uint32_t depth : {32u, 24u, 16u, 15u}) {
        for (const std::int32_t padding : {0, 1, 7, 64}) {
            SCOPED_TRACE(testing::Message()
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
    EXPECT_TRUE(calls_of([&] { vostik_present(frame.data()); }).empty())
        << "no lock, no conversion, no flip";
    EXPECT_TRUE(calls_of([&] { vostik_present(frame.data()); }).empty());
    EXPECT_EQ(system.front_buffer()->bytes, shown_before);

    deliver_by_pump(kMessageActivateApp, 1);
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    const std::vector<std::string> want = {
        "primary.is_lost",
        "primary.restore",
        "back.lock(null, size=108, flags=1)",
        "back.unlock",
        "primary.flip(null, flags=1)",
    };
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(holds_frame(system.front_buffer(), frame, 32));
}

TEST_F(ScriptedDisplay, ADeactivationDuringAFlipDropsTheFollowingFrames) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    system.script.messages.push_back({"primary.flip", kMessageActivateApp, 0, 0, false});
    vostik_present(frame.data());
    EXPECT_EQ(vostik_state().active, 0);
    EXPECT_TRUE(calls_of([&] { vostik_present(frame.data()); }).empty());
}

TEST_F(ScriptedDisplay, WindowedPresentsWhileInactiveAndRestoresEachLostSurface) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    deliver_by_pump(kMessageActivateApp, 0);
    ASSERT_EQ(vostik_state().active, 0);
    system.lose_surfaces();

    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    const std::vector<std::string> want = {
        "primary.is_lost",
        "primary.restore",
        "offscreen.is_lost",
        "offscreen.restore",
        "offscreen.lock(null, size=108, flags=1)",
        "offscreen.unlock",
        "client_to_screen(w1, 0,0)",
        "get_client_rect(w1)",
        "primary.blit(4,23,644,503 <- offscreen 0,0,640,480, flags=0x1000000)",
    };
    EXPECT_EQ(calls, want);
    EXPECT_TRUE(holds_frame(system.back_buffer(), frame, 32));
}

TEST_F(ScriptedDisplay, AFrameWhoseLockFailsIsDropped) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    const std::vector<std::uint8_t> back_before = system.back_buffer()->bytes;
    system.script.lock_result = platform::kErrorFailed;
    const auto calls = calls_of([&] { vostik_present(frame.data()); });
    const std::vector<std::string> want = {"primary.is_lost", "back.lock(null, size=108, flags=1)"};
    EXPECT_EQ(calls, want) << "neither unlock nor flip after a failed lock";
    EXPECT_EQ(system.back_buffer()->bytes, back_before);
}

}  // namespace
}  // namespace tessora::test
