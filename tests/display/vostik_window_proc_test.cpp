// Tests of vostik_window_proc (close, activation, system commands, repaint) and of vostik_close
// over the scripted window system.
#include <gtest/gtest.h>

#include "scripted_display_fixture.h"
#include "tests/support/call_order.h"

namespace tessora::test {
namespace {

using namespace platform;
using tessora::testing::count_calls;
using tessora::testing::in_order;

// Nonzero on purpose: a result handed through from the default procedure can then be told from the
// 0 that the close request and the refused system commands return.
constexpr LResult kDefault = 0x5EED;  // what the scripted default procedure answers

// One windowed window takes all the messages in table order, and what each leaves in the state is
// there for the next. The deactivation row leaves active at 0, and the activation row must follow
// it to bring back the 1 that the later rows expect.
TEST_F(ScriptedDisplay, WindowProcedureAnswersEachMessage) {
    system.script.default_result = kDefault;
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    const WindowHandle w = vostik_state().window;
    struct Case {
        const char* what;
        std::uint32_t message;
        WParam wparam;
        LResult result;
        // In this order; the default procedure and the quit message only as often as listed here.
        std::vector<std::string> calls;
        std::int32_t active_after;
    };
    // In the repaint row the target 4,23 to 644,503 measures 640 by 480 (644 - 4, 503 - 23), the
    // same size as the source rectangle, so the picture is copied without stretching.
    const Case cases[] = {
        {"close request", kMessageClose, 0, 0, {"post_quit_message(0)"}, 1},
        {"deactivation",
         kMessageActivateApp,
         0,
         kDefault,
         {"default_window_procedure(w1, 0x001c, 0x0, 0)"},
         0},
        {"activation",
         kMessageActivateApp,
         1,
         kDefault,
         {"default_window_procedure(w1, 0x001c, 0x1, 0)"},
         1},
        {"screen saver", kMessageSysCommand, kSysCommandScreenSave, 0, {}, 1},
        {"monitor power-down", kMessageSysCommand, kSysCommandMonitorPower, 0, {}, 1},
        {"minimise",
         kMessageSysCommand,
         kSysCommandMinimize,
         kDefault,
         {"default_window_procedure(w1, 0x0112, 0xf020, 0)"},
         1},
        // The four low bits of a system command are the system's: refused all the same.
        {"screen saver with low bits set", kMessageSysCommand, kSysCommandScreenSave | 2, 0, {}, 1},
        {"monitor power-down with low bits set",
         kMessageSysCommand,
         kSysCommandMonitorPower | 0xF,
         0,
         {},
         1},
        {"other message", 0x0001, 0, kDefault, {"default_window_procedure(w1, 0x0001, 0x0, 0)"}, 1},
        {"repaint",
         kMessagePaint,
         0,
         kDefault,
         {"client_to_screen(w1, 0,0)", "get_client_rect(w1)",
          "primary.blit(4,23,644,503 <- offscreen 0,0,640,480, flags=0x1000000)",
          "default_window_procedure(w1, 0x000f, 0x0, 0)"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects -1, so a result that was never assigned can't pass for an answer.
        LResult result = -1;
        const auto calls =
            calls_of([&] { result = vostik_window_proc(w, c.message, c.wparam, 0); });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(in_order(calls, c.calls));
        // An empty list gives in_order nothing to look for. For the refused system commands it is
        // this count, 0 expected and 0 found, that shows the default procedure was not called.
        for (const char* call : {"default_window_procedure", "post_quit_message"}) {
            EXPECT_EQ(count_calls(calls, call), count_calls(c.calls, call)) << call;
        }
        EXPECT_EQ(vostik_state().active, c.active_after);
    }
    // Checked once after the loop, since only the close request row lists a quit message. The
    // window has to outlive that first row because the other rows still send to it.
    EXPECT_TRUE(system.quit_posted());
    EXPECT_EQ(system.quit_code(), 0);
    EXPECT_TRUE(system.window_alive(w)) << "a close request does not destroy the window";
}

// The same message as the windowed repaint row, but a window opened with 1 as its last argument
// flips the primary surface, again ahead of the default handling.
TEST_F(ScriptedDisplay, FullScreenRepaintFlips) {
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 1), 1);
    const auto calls =
        calls_of([&] { vostik_window_proc(vostik_state().window, kMessagePaint, 0, 0); });
    EXPECT_TRUE(in_order(
        calls, {"primary.flip(null, flags=1)", "default_window_procedure(w1, 0x000f, 0x0, 0)"}));
    // The order check alone would let a second flip through.
    EXPECT_EQ(count_calls(calls, "primary.flip"), 1u);
}

TEST_F(ScriptedDisplay, RepaintBeforeTheSurfacesExistOnlyGetsDefaultHandling) {
    // Must be scripted before vostik_open, because the message is delivered from inside the
    // create_window call that the open makes.
    system.script.messages.push_back({"create_window", kMessagePaint, 0, 0, false});
    ASSERT_EQ(vostik_open("", kWidth, kHeight, 0), 1);
    // The whole log is read here, as the message is handled during the open and not in a separate
    // call.
    const auto& calls = system.calls;
    // Delivered while the window is made, before any surface: nothing is shown.
    EXPECT_TRUE(
        in_order(calls, {"deliver(w1, 0x000f, 0)", "default_window_procedure(w1, 0x000f, 0x0, 0)",
                         "set_foreground_window(w1)"}));
    // An order check can't show that something is absent, so the two calls of a windowed repaint
    // are counted over the entire open.
    EXPECT_EQ(count_calls(calls, "client_to_screen"), 0u);
    EXPECT_EQ(count_calls(calls, "primary.blit"), 0u);
}

TEST_F(ScriptedDisplay, CloseReleasesOnlyWhatExistsAndShowsThePointer) {
    struct Case {
        const char* what;
        std::int32_t fullscreen;
        // Colour depths the scripted system turns down. With 32, 24 and 16 all refused the open
        // fails after the device and window exist but before the primary surface does, so the
        // expected calls start at device.release.
        std::vector<std::uint32_t> refused;
        bool library_missing;
        std::vector<std::string> calls;
        // If show_cursor(1) adds one to the counter, as ShowCursor does in Windows, the
        // full-screen run stood at -1 before closing and ends at 0, while the others go from 0 to
        // 1. The pointer is visible from 0 up.
        std::int32_t cursor_after;
    };
    const Case cases[] = {
        {"full-screen run",
         1,
         {},
         false,
         {"primary.release", "device.release", "destroy_window(w1)",
          "unregister_class(vostik, 4194304)", "show_cursor(1)"},
         0},
        {"windowed run",
         0,
         {},
         false,
         {"primary.release", "device.release", "destroy_window(w1)",
          "unregister_class(vostik, 4194304)", "show_cursor(1)"},
         1},
        {"open failed for want of a depth",
         1,
         {32, 24, 16},
         false,
         {"device.release", "destroy_window(w1)", "unregister_class(vostik, 4194304)",
          "show_cursor(1)"},
         1},
        {"open failed for want of the display system", 1, {}, true, {"show_cursor(1)"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh system for each row keeps the log and the pointer counter from carrying over. It
        // must be installed before the open so that every call of the row lands in it.
        ScriptedWindowSystem local;
        local.script.refused_depths = c.refused;
        local.script.library_missing = c.library_missing;
        install_window_system(&local);
        // The result is left unchecked because two of the rows fail to open, and closing has to
        // work after a failed open too.
        vostik_open("", kWidth, kHeight, c.fullscreen);
        // Read before closing, so the later check asks about this window whatever the state holds
        // by then.
        const WindowHandle window = vostik_state().window;

        // The log's length before closing. Copying from this index on leaves out the calls made by
        // the open.
        const std::size_t mark = local.calls.size();
        vostik_close();
        const std::vector<std::string> closing(
            local.calls.begin() + static_cast<std::ptrdiff_t>(mark), local.calls.end());
        // The surfaces before their device, the device before the window it has the screen for,
        // the window before its class; each only if it exists.
        EXPECT_TRUE(in_order(closing, c.calls));
        // Counts catch what the order check lets pass: a second release, or the release of
        // something that was never made. In the last row the first four names must all count 0.
        for (const char* call : {"primary.release", "device.release", "destroy_window",
                                 "unregister_class", "show_cursor"}) {
            EXPECT_EQ(count_calls(closing, call), count_calls(c.calls, call)) << call;
        }
        EXPECT_EQ(local.cursor_count(), c.cursor_after);
        EXPECT_FALSE(local.window_alive(window));
        EXPECT_EQ(vostik_state().converter, nullptr);
        EXPECT_EQ(vostik_state().direct_draw, nullptr);

        // Nothing is left to present into.
        const std::size_t after = local.calls.size();
        vostik_present(frame.data());
        EXPECT_EQ(local.calls.size(), after);
        // The fixture's system goes back in before local is destroyed at the end of the pass.
        install_window_system(&system);
    }
}

}  // namespace
}  // namespace tessora::test
