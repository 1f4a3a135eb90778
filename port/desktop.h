// The desktop services the intro's driver uses besides the display: clock, keys, message box, modal
// dialogs.
//
// Who owns what: the program's entry point creates one backend (platform/sdl/sdl_desktop.h; tests
// use tests/support/scripted_desktop.h) and hands it to the driver by reference for the whole run.
//
// Threading: every call comes from the program's one thread. Dialog procedures run only inside
// dialog_box, on that thread.
#pragma once

#include <cstdint>

#include "port/window_types.h"

namespace tessora::platform {

// The three keys the intro polls.
enum class Key : std::uint8_t { escape, up, down };

// What asks the run to end from outside the keys, as stop_request() reports it.
enum class StopRequest : std::uint8_t {
    none,
    close,      // the display's window was asked to close (its close button, Alt+F4, the window
                // manager); the driver honours it only for a windowed run
    interrupt,  // Ctrl-C or a termination request (interrupt_flag.h)
};

// Message box styles and results.
inline constexpr std::uint32_t kMessageBoxOk = 0x0;  // one OK button
inline constexpr std::int32_t kResultOk = 1;         // IDOK: also the OK button's control id
inline constexpr std::int32_t kResultCancel = 2;     // IDCANCEL

// Dialog messages delivered to a dialog procedure.
inline constexpr std::uint32_t kMessageInitDialog =
    0x0110;  // wparam: focus control id, lparam: init param
inline constexpr std::uint32_t kMessageCommand = 0x0111;  // wparam: control id | notification << 16

// Check-box states.
inline constexpr std::uint32_t kButtonUnchecked = 0;
inline constexpr std::uint32_t kButtonChecked = 1;
inline constexpr std::uint32_t kButtonIndeterminate = 2;

// A modal dialog while it runs; handed to its procedure with every message. Valid only inside the
// procedure call.
class Dialog {
  public:
    // Ends the dialog once the procedure returns; `result` becomes dialog_box's result.
    virtual bool end_dialog(std::intptr_t result) = 0;
    // Sets the state of button control `id` (a check box); false when there is no such control.
    virtual bool check_button(std::int32_t id, std::uint32_t state) = 0;
    // State of button control `id`; kButtonUnchecked when there is no such control.
    virtual std::uint32_t button_state(std::int32_t id) = 0;

  protected:
    ~Dialog() = default;
};

// A dialog procedure: true when it handled the message. For kMessageInitDialog, true lets the
// dialog manager set the keyboard focus itself.
using DialogProcedure = bool (*)(Dialog* dialog, std::uint32_t message, WParam wparam,
                                 LParam lparam);

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Milliseconds since some fixed moment, wrapping modulo 2^32.
    virtual std::uint32_t milliseconds() = 0;

    // True when `key` is down now or was pressed since the previous poll of that key. Polling also
    // lets the window system deliver its pending events (that is when window procedures run).
    virtual bool key_pressed(Key key) = 0;

    // Whether something outside the keys asks the run to end; polled once per pass, after the
    // keys (which have let the window system deliver its events). An interrupt outranks a close.
    // Once reported, a request stays reported.
    virtual StopRequest stop_request() = 0;

    // Shows a message with `caption` and waits until it is closed; returns the button chosen
    // (kResultOk), or 0 when no box could be shown (the text then goes to standard error).
    virtual std::int32_t message_box(WindowHandle owner, const char* text, const char* caption,
                                     std::uint32_t style) = 0;

    // The window that has the input focus now; none when the program has no window yet.
    virtual WindowHandle foreground_window() = 0;

    // Shows dialog template `template_id` of the program's resources modally, with `procedure`, and
    // returns the value given to end_dialog, or -1 when the dialog cannot be created.
    virtual std::intptr_t dialog_box(ModuleHandle instance, std::int32_t template_id,
                                     WindowHandle owner, DialogProcedure procedure,
                                     LParam init_param) = 0;
};

}  // namespace tessora::platform
