// Tests of vostik_open over the scripted window system: call order per mode, depth fallback,
// failures, formats, the cleared flip chain.
#include <gtest/gtest.h>

#include <functional>

#include "scripted_display_fixture.h"
#include "tests/support/call_order.h"

namespace tessora::test {
namespace {

using platform::kErrorFailed;
using platform::kErrorInvalidMode;
using platform::pixel_format_for_depth;
using platform::PixelFormat;
using tessora::testing::count_calls;
using tessora::testing::in_order;

// Kept whole, so that a change to any class attribute shows up in both the full-screen and the
// windowed order test.
const std::string kRegisterClass =
    "register_class(vostik, style=3, procedure=set, extra=0/0, instance=0, cursor=0x10003)";

// The orders that matter: the device before its calls; the window, at the front, before the mode
// switch and the cooperative level that take the screen for it; the level before the surfaces;
// the flip chain cleared from its back buffer; the format read from the primary.
TEST_F(ScriptedDisplay, FullScreenOpenMakesItsCallsInOrder) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    const auto& calls = system.calls;
    // Each list fixes only the order of its own entries. This one and the next share the mode
    // switch, so both chains must come before it, but whether the device or the window is made
    // first is left open.
    EXPECT_TRUE(in_order(calls, {"load_library(ddraw.dll)", "find_function(DirectDrawCreate)",
                                 "create_device(null, null)", "set_display_mode(640, 480, 32)"}));
    // The clear runs twice because a flip exchanges the buffers: the first pass blackens one and
    // shows it, the second blackens the one that came back.
    EXPECT_TRUE(in_order(
        calls, {
                   "load_cursor(0, 32512)",
                   kRegisterClass,
                   "create_window(0, vostik, \"\", 0x90000000, 0, 0, 640, 480, none, 4194304, "
                   "null) = w1",
                   "set_foreground_window(w1)",
                   "set_display_mode(640, 480, 32)",
                   "set_cooperative_level(w1, 0x11)",
                   "create_surface(size=108, flags=0x21, caps=0x4218, back_buffers=1)",
                   "primary.get_attached_surface(0x4)",
                   // The clear of the flip chain, twice.
                   "primary.restore",
                   "back.lock(null, size=108, flags=1)",
                   "back.unlock",
                   "primary.flip(null, flags=1)",
                   "primary.restore",
                   "back.lock(null, size=108, flags=1)",
                   "back.unlock",
                   "primary.flip(null, flags=1)",
               }));
    // A list of its own, so the format read must follow the creation of the primary but may fall
    // before or after the clear.
    EXPECT_TRUE(in_order(
        calls, {"create_surface(size=108, flags=0x21", "primary.get_pixel_format(size=32)"}));
    EXPECT_EQ(count_calls(calls, "module_handle(null)"), 1u);  // the instance above
    EXPECT_EQ(count_calls(calls, "show_cursor(0)"), 1u);
    EXPECT_EQ(count_calls(calls, "primary.flip"), 2u) << "the clear flips twice, nothing else";
    // The first depth tried, 32, was accepted, so the converter must be the one for 32 bits.
    EXPECT_EQ(vostik_state().converter, &convert_32);
    EXPECT_EQ(vostik_state().active, 1);
}

// As full-screen, with the window's outer size from the client area's, and an off-screen surface
// clipped to the window instead of a flip chain; no mode switch.
TEST_F(ScriptedDisplay, WindowedOpenMakesItsCallsInOrderWithAClientAreaOfTheFrameSize) {
    ASSERT_EQ(vostik_open("tess", kWidth, kHeight, 0), 1);
    const auto& calls = system.calls;
    EXPECT_TRUE(in_order(calls, {"load_library(ddraw.dll)", "find_function(DirectDrawCreate)",
                                 "create_device(null, null)", "set_cooperative_level(w1, 0x8)"}));
    // The client size goes in and the outer size comes out: 640 + 4 + 4 = 648 wide and 480 + 23 +
    // 4 = 507 high. Only the size of the adjusted rectangle is used; the window itself is placed
    // at 0, 0.
    EXPECT_TRUE(
        in_order(calls, {
                            "adjust_window_rect(0,0,640,480, 0x00cf0000, 0)",
                            "create_window(0, vostik, \"tess\", 0x10cf0000, 0, 0, 648, 507, none, "
                            "4194304, null) = w1",
                            "set_foreground_window(w1)",
                            "set_cooperative_level(w1, 0x8)",
                            "create_surface(size=108, flags=0x1, caps=0x200)",
                            "create_surface(size=108, flags=0x7, caps=0x40, width=640, height=480)",
                        }));
    EXPECT_TRUE(in_order(calls, {"load_cursor(0, 32512)", kRegisterClass, "create_window("}));
    // The clipper needs both the window and the primary. Its place relative to the off-screen
    // surface is not fixed here.
    EXPECT_TRUE(
        in_order(calls, {"create_surface(size=108, flags=0x1, caps=0x200)", "create_clipper(0)",
                         "clipper.set_window(0, w1)", "primary.set_clipper(clipper)"}));
    EXPECT_TRUE(in_order(calls, {"create_surface(size=108, flags=0x1, caps=0x200)",
                                 "primary.get_pixel_format(size=32)"}));
    EXPECT_EQ(count_calls(calls, "module_handle(null)"), 1u);
    // A window lives with the desktop's mode and has no flip chain, so neither a mode switch nor a
    // back buffer request may appear.
    EXPECT_EQ(count_calls(calls, "set_display_mode"), 0u);
    EXPECT_EQ(count_calls(calls, "primary.get_attached_surface"), 0u);
    EXPECT_EQ(system.cursor_count(), 0) << "a windowed open leaves the pointer alone";

    // The outer frame starts at 0, 0 and the client area measures exactly 640 x 480.
    const platform::WindowHandle window = vostik_state().window;
    EXPECT_EQ(system.window_rect(window), (platform::Rect{0, 0, 648, 507}));
    platform::Rect client;
    ASSERT_TRUE(system.get_client_rect(window, &client));
    EXPECT_EQ(client, (platform::Rect{0, 0, kWidth, kHeight}));
}

TEST_F(ScriptedDisplay, FullScreenDepthFallsBackFrom32To24To16AndNoFurther) {
    struct Case {
        std::vector<std::uint32_t> refused;
        std::vector<std::string> modes_tried;
        RowConverter converter;  // null: the open fails
    };
    // Each refused depth adds one more attempt. With 32 and 24 refused, three modes are tried and
    // the third, 16 bits, selects convert_565; with 16 refused too, the list of attempts stays at
    // three and the open fails.
    const Case cases[] = {
        {{}, {"set_display_mode(640, 480, 32)"}, &convert_32},
        {{32}, {"set_display_mode(640, 480, 32)", "set_display_mode(640, 480, 24)"}, &convert_24},
        {{32, 24},
         {"set_display_mode(640, 480, 32)", "set_display_mode(640, 480, 24)",
          "set_display_mode(640, 480, 16)"},
         &convert_565},
        {{32, 24, 16},
         {"set_display_mode(640, 480, 32)", "set_display_mode(640, 480, 24)",
          "set_display_mode(640, 480, 16)"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.refused.size() << " depths refused");
        // A new system for each case starts with an empty call record, so the modes collected
        // below belong to this open alone.
        platform::ScriptedWindowSystem local;
        local.script.refused_depths = c.refused;
        platform::install_window_system(&local);

        // The expected converter also gives the expected result: null means the open returns 0.
        EXPECT_EQ(vostik_open("", kWidth, kHeight, 1), c.converter ? 1 : 0);
        std::vector<std::string> modes;
        for (const auto& call : local.calls) {
            // Position 0 as the search start makes this a test of the beginning of the call.
            if (call.rfind("set_display_mode", 0) == 0) modes.push_back(call);
        }
        EXPECT_EQ(modes, c.modes_tried);
        EXPECT_EQ(vostik_state().converter, c.converter);
        if (c.converter == nullptr) {
            // Fails before the cooperative level; the window stays.
            EXPECT_EQ(local.calls.back(), "set_display_mode(640, 480, 16)");
            EXPECT_TRUE(local.window_alive(vostik_state().window));
            EXPECT_EQ(vostik_state().active, 0);
        }
        // The close must reach the local system, which owns this case's window. The fixture's
        // system is then put back before the local one is destroyed, so no pointer to it stays
        // installed for the next case or TearDown.
        vostik_close();
        platform::install_window_system(&system);
    }
}

// The driver's fall-back on a screen that cannot switch modes: the failed full-screen open is
// closed (its window goes), and a window of the frame's client area opens in the same process.
TEST_F(ScriptedDisplay, AFailedFullScreenOpenClosesAndAWindowOpensAfterIt) {
    system.script.refused_depths = {32, 24, 16};
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 0);
    // The failed open left its window alive, so it has to be closed before the second open.
    vostik_close();
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    // The style tells the two windows apart, as both have the same class and an empty title.
    const std::string full_screen = "create_window(0, vostik, \"\", 0x90000000";
    const std::string window = "create_window(0, vostik, \"\", 0x10cf0000";
    EXPECT_EQ(count_calls(system.calls, full_screen), 1u);
    EXPECT_EQ(count_calls(system.calls, window), 1u);
    EXPECT_TRUE(in_order(system.calls, {full_screen, "destroy_window", window}));
    // Three attempts, 32, 24 and 16, all from the first open; the windowed one adds none.
    EXPECT_EQ(count_calls(system.calls, "set_display_mode"), 3u) << "only the full-screen tried";
    EXPECT_TRUE(system.window_alive(vostik_state().window));
}

TEST_F(ScriptedDisplay, EachFailingStepEndsTheOpenAtOnceWithZero) {
    struct Case {
        const char* what;
        std::int32_t fullscreen;
        // Applied to the script before the system is installed, so the failure is in place from
        // the first call.
        std::function<void(platform::ScriptedWindowSystem::Script&)> arrange;
        std::string last_call;
    };
    // Surface creations are counted from 1. A windowed open makes the primary first and the
    // off-screen surface second, so 1 fails the primary and 2 the off-screen surface.
    const Case cases[] = {
        {"no display system", 1, [](auto& s) { s.library_missing = true; },
         "load_library(ddraw.dll)"},
        {"no entry point", 1, [](auto& s) { s.function_missing = true; },
         "find_function(DirectDrawCreate)"},
        {"no device", 0, [](auto& s) { s.create_result = kErrorFailed; },
         "create_device(null, null)"},
        {"cooperative level refused", 1, [](auto& s) { s.cooperative_result = kErrorFailed; },
         "set_cooperative_level(w1, 0x11)"},
        {"no flip chain", 1, [](auto& s) { s.failing_surface_creation = 1; },
         "create_surface(size=108, flags=0x21, caps=0x4218, back_buffers=1)"},
        {"no windowed primary", 0, [](auto& s) { s.failing_surface_creation = 1; },
         "create_surface(size=108, flags=0x1, caps=0x200)"},
        {"no back buffer", 1, [](auto& s) { s.attached_result = kErrorFailed; },
         "primary.get_attached_surface(0x4)"},
        {"no off-screen surface", 0, [](auto& s) { s.failing_surface_creation = 2; },
         "create_surface(size=108, flags=0x7, caps=0x40, width=640, height=480)"},
        {"format without the RGB flag", 0,
         [](auto& s) {
             // The depth stays at a usable 32 bits and only the flags change, so the refusal can
             // come from nothing but the missing flag.
             s.desktop_format = pixel_format_for_depth(32);
             s.desktop_format.flags = platform::kPixelFormatFourCC;
         },
         "primary.get_pixel_format(size=32)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedWindowSystem local;
        c.arrange(local.script);
        platform::install_window_system(&local);

        EXPECT_EQ(vostik_open("", kWidth, kHeight, c.fullscreen), 0);
        // Comparing the very last record shows that the open stopped there: no later step ran, and
        // no clean-up call was made either.
        EXPECT_EQ(local.calls.back(), c.last_call);
        EXPECT_EQ(vostik_state().converter, nullptr);
        EXPECT_EQ(vostik_state().active, 0);

        // A failed open leaves a display that presents nothing, and only paces.
        const std::size_t mark = local.calls.size();
        // A real frame is passed, so a null argument cannot be the reason that nothing is drawn.
        vostik_present(frame.data());
        ASSERT_EQ(local.calls.size(), mark + 1)
            << "present after a failed open touched the platform";
        EXPECT_EQ(local.calls.back(), "pace_frame");
        vostik_close();
        platform::install_window_system(&system);
    }
}

TEST_F(ScriptedDisplay, WindowedDesktopFormatDecidesTheConverter) {
    PixelFormat rgb8 = pixel_format_for_depth(8);
    rgb8.flags = platform::kPixelFormatRgb;  // 8 bits that claim direct colour: refused by the
                                             // converter choice
    rgb8.red_mask = 0xE0;
    // With red 0xE0 and blue 0x03 the masks fill the byte as 3 + 3 + 2 bits without overlap. The
    // format thus passes the flag test and is turned down only for its depth.
    rgb8.green_mask = 0x1C;
    rgb8.blue_mask = 0x03;
    // The masks of the 15-bit format under a bit count of 16. The table expects convert_565 for
    // it, which pins that the bit count selects the converter and the masks do not.
    PixelFormat masks555on16 = pixel_format_for_depth(15);
    masks555on16.rgb_bit_count = 16;
    struct Case {
        const char* what;
        PixelFormat format;
        RowConverter converter;
    };
    const Case cases[] = {
        {"32 bits", pixel_format_for_depth(32), &convert_32},
        {"24 bits", pixel_format_for_depth(24), &convert_24},
        {"16 bits 5-6-5", pixel_format_for_depth(16), &convert_565},
        {"16 bits with 5-5-5 masks", masks555on16, &convert_565},
        {"15 bits", pixel_format_for_depth(15), &convert_555},
        {"8 bits palette (fails at the format test)", pixel_format_for_depth(8), nullptr},
        {"8 bits with the RGB flag (fails at the converter choice)", rgb8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedWindowSystem local;
        local.script.desktop_format = c.format;
        platform::install_window_system(&local);

        EXPECT_EQ(vostik_open("", kWidth, kHeight, 0), c.converter ? 1 : 0);
        EXPECT_EQ(vostik_state().converter, c.converter);
        // This holds for the two refused formats as well, so the format is stored before it is
        // judged.
        EXPECT_EQ(vostik_state().pixel_format, c.format) << "the format is read once, whole";
        // Reading the format is the last platform call whether the open succeeds or fails; unlike
        // full-screen, no clear may follow it.
        EXPECT_EQ(local.calls.back(), "primary.get_pixel_format(size=32)");
        vostik_close();
        platform::install_window_system(&system);
    }
}

TEST_F(ScriptedDisplay, FullScreenOpenLeavesBothBuffersBlackPointerHiddenAndActive) {
    // Makes each row longer than its pixels, 2560 + 24 bytes at 32 bits, so a clear that runs over
    // the whole pitch is caught by the padding check.
    system.script.pitch_padding = 24;
    // A deactivation while the window is being created does not keep the display inactive.
    system.script.messages.push_back({"create_window", platform::kMessageActivateApp, 0, 0, false});
    for (const std::uint32_t depth : {32u, 24u, 16u}) {
        SCOPED_TRACE(::testing::Message() << depth << " bits");
        platform::ScriptedWindowSystem local;
        // The fixture's script serves as a template: each depth gets its own copy of the padding
        // and the pending deactivation.
        local.script = system.script;
        // Refusing every depth above the wanted one steers the fall-back to it: for 16 both 32 and
        // 24 are refused, for 24 only 32, for 32 none.
        for (std::uint32_t refused : {32u, 24u}) {
            if (refused > depth) local.script.refused_depths.push_back(refused);
        }
        platform::install_window_system(&local);

        ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
        // Proves that the deactivation really arrived; without this the check of the active flag
        // would pass even if the message had never been delivered.
        EXPECT_NE(std::find(local.calls.begin(), local.calls.end(), "deliver(w1, 0x001c, 0)"),
                  local.calls.end());
        EXPECT_EQ(vostik_state().active, 1);
        // The count starts at 0 and one hide takes it to -1; the pointer is shown only while the
        // count is 0 or more.
        EXPECT_EQ(local.cursor_count(), -1) << "the pointer is hidden";
        ASSERT_NE(local.front_buffer(), nullptr);
        // Confirms that the fall-back ended at the intended depth, so the black check below covers
        // 4, 3 and 2 bytes per pixel in turn.
        EXPECT_EQ(local.front_buffer()->bytes_per_pixel, depth / 8);
        EXPECT_TRUE(black_with_untouched_padding(local.front_buffer()));
        EXPECT_TRUE(black_with_untouched_padding(local.back_buffer()));
        vostik_close();
        platform::install_window_system(&system);
    }
}

}  // namespace
}  // namespace tessora::test
