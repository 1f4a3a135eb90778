// Scripted desktop services for tests; see scripted_desktop.h.
#include "tests/support/scripted_desktop.h"

#include "platform/sdl/dialog_controller.h"

namespace tessora::platform {
namespace {

// Answers the driver's desktop calls from the script and records each as text. The clock, key and
// stop calls each take a zero-based count, pass it to the script's function and record what it
// answers; without a function they fall back to the count itself, false or none. A dialog is
// played out inside a single call: a DialogController is started, fed the scripted input step by
// step, and then asked for its result.
const char* key_name(Key key) {
    switch (key) {
        case Key::escape:
            return "escape";
        case Key::up:
            return "up";
        case Key::down:
            return "down";
    }
    return "?";
}

}  // namespace

void ScriptedDesktop::record(std::string text) {
    // The hook must come before the move, while text still holds the record; calls does not
    // contain it yet at that point.
    if (on_record) on_record(text);
    calls.push_back(std::move(text));
}

void ScriptedDesktop::restart_counts() {
    clock_calls_ = 0;
    for (std::uint64_t& n : key_polls_) n = 0;
    stop_polls_ = 0;
}

std::uint32_t ScriptedDesktop::milliseconds() {
    const std::uint64_t n = clock_calls_++;
    const std::uint32_t now = script.clock ? script.clock(n) : static_cast<std::uint32_t>(n);
    record("milliseconds " + std::to_string(now));
    return now;
}

bool ScriptedDesktop::key_pressed(Key key) {
    // Runs before the script is asked, so events delivered here can still affect the answer to
    // this same poll.
    if (on_key_poll) on_key_poll();
    // The key's numeric value indexes key_polls_ directly, so it must stay within 0 to 2.
    const auto index = static_cast<std::size_t>(key);
    const std::uint64_t n = key_polls_[index]++;
    const bool down = script.keys ? script.keys(key, n) : false;
    record(std::string("key_pressed ") + key_name(key) + (down ? " down" : " up"));
    return down;
}

StopRequest ScriptedDesktop::stop_request() {
    const std::uint64_t n = stop_polls_++;
    const StopRequest stop = script.stop ? script.stop(n) : StopRequest::none;
    // The names must stand in the order of StopRequest's numeric values, which index them.
    const char* names[] = {"none", "close", "interrupt"};
    record(std::string("stop_request ") + names[static_cast<std::size_t>(stop)]);
    return stop;
}

std::int32_t ScriptedDesktop::message_box(WindowHandle owner, const char* text, const char* caption,
                                          std::uint32_t style) {
    record("message_box owner=" + std::to_string(static_cast<std::uintptr_t>(owner)) + " text=\"" +
           text + "\" caption=\"" + caption + "\" style=" + std::to_string(style));
    return script.message_box_result;
}

WindowHandle ScriptedDesktop::foreground_window() {
    record("foreground_window");
    return script.foreground;
}

std::intptr_t ScriptedDesktop::dialog_box(ModuleHandle instance, std::int32_t template_id,
                                          WindowHandle owner, DialogProcedure procedure,
                                          LParam init_param) {
    record("dialog_box " + std::to_string(template_id) +
           " owner=" + std::to_string(static_cast<std::uintptr_t>(owner)) +
           " param=" + std::to_string(init_param));
    (void)instance;
    if (script.dialog_fails) return -1;
    DialogController dialog(script.dialog_template, procedure, init_param);
    dialog.start();
    for (const DialogInput& input : script.dialog_input) {
        // Tested ahead of each step, so a dialog that start() already ended receives no input at
        // all.
        if (dialog.ended()) break;
        switch (input.kind) {
            case DialogInput::Kind::enter:
                dialog.key_enter();
                break;
            case DialogInput::Kind::escape:
                dialog.key_escape();
                break;
            case DialogInput::Kind::close:
                dialog.close_request();
                break;
            case DialogInput::Kind::space:
                dialog.key_space();
                break;
            case DialogInput::Kind::click:
                // The first control with the wanted id gets a press and a release at its centre:
                // edges at 10 and 30 give 20. An id that no control has sends nothing, and the
                // script goes on with its next step.
                for (const DialogControl& c : dialog.controls()) {
                    if (c.id == input.control_id) {
                        const Point centre{(c.rect.left + c.rect.right) / 2,
                                           (c.rect.top + c.rect.bottom) / 2};
                        dialog.mouse_down(centre);
                        dialog.mouse_up(centre);
                        break;
                    }
                }
                break;
        }
    }
    // Copied out here because the controller is destroyed when this call returns.
    last_dialog_controls = dialog.controls();
    // A dialog the input never ended would wait forever on a desktop; here it reports -1.
    return dialog.ended() ? dialog.result() : -1;
}

}  // namespace tessora::platform
