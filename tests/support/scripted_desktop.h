// Scripted desktop services for tests: a clock, keys and dialogs that do what the script says,
// every call recorded.
//
// A test fills in `script`, hands the object to the driver, and afterwards reads `calls` (or its
// own log through `on_record`). Dialogs run the real DialogController over a template the test
// supplies, fed with the script's dialog input, so a dialog procedure sees what a desktop dialog
// manager sends.
//
// Limitations: single-threaded; allocates on every recorded call (tests only).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "port/desktop.h"
#include "platform/sdl/dialog_controller.h"
#include "resources/dialog_template.h"

namespace tessora::platform {

class ScriptedDesktop final : public Desktop {
  public:
    // One step of dialog input.
    struct DialogInput {
        enum class Kind { enter, escape, close, space, click } kind = Kind::enter;
        std::int32_t control_id = 0;  // for click: the control clicked (its centre)
    };

    struct Script {
        // milliseconds() returns clock(n) for its n-th call (0-based); by default 0, 1, 2, ...
        std::function<std::uint32_t(std::uint64_t call)> clock;
        // key_pressed(k) returns keys(k, n) for the n-th poll (0-based) of that key; by default
        // false.
        std::function<bool(Key key, std::uint64_t poll)> keys;
        // stop_request() returns stop(n) for its n-th call (0-based); by default none.
        std::function<StopRequest(std::uint64_t poll)> stop;
        std::int32_t message_box_result = kResultOk;
        WindowHandle foreground = WindowHandle::none;
        bool dialog_fails = false;       // dialog_box returns -1 without calling the procedure
        DialogTemplate dialog_template;  // shown by dialog_box, whatever its id
        std::vector<DialogInput> dialog_input;  // fed in order until the dialog ends
    };

    Script script;
    // Called at the start of every key poll, if set: where a real desktop lets its window system
    // deliver pending events (a test's DirectDraw display pumps its scripted window system here).
    std::function<void()> on_key_poll;
    std::vector<std::string> calls;  // one record per call, in order
    std::function<void(const std::string&)> on_record;  // also told each record, if set
    std::vector<DialogControl> last_dialog_controls;    // the controls as the last dialog ended

    // Starts the clock's and the keys' call counts again from 0 (for a second run with the same
    // object).
    void restart_counts();

    std::uint32_t milliseconds() override;
    bool key_pressed(Key key) override;
    StopRequest stop_request() override;
    std::int32_t message_box(WindowHandle owner, const char* text, const char* caption,
                             std::uint32_t style) override;
    WindowHandle foreground_window() override;
    std::intptr_t dialog_box(ModuleHandle instance, std::int32_t template_id, WindowHandle owner,
                             DialogProcedure procedure, LParam init_param) override;

  private:
    void record(std::string text);

    std::uint64_t clock_calls_ = 0;
    std::uint64_t key_polls_[3] = {0, 0, 0};
    std::uint64_t stop_polls_ = 0;
};

}  // namespace tessora::platform
