// The real desktop services over SDL2 (clock, keys, stop requests, message box, dialogs); the
// program's entry point creates one.
//
// - milliseconds: a monotonic clock, wrapping modulo 2^32 like any 32-bit millisecond counter.
// - key_pressed: drains SDL's event queue (each event goes to the display first,
//   sdl_display.h), then reports the key as down when SDL's keyboard state says so or a key-down
//   event for it arrived since the previous poll of that key. SDL sees keys only while one of the
//   program's windows has the keyboard focus.
// - stop_request: an interrupt (Ctrl-C, SIGTERM, SIGHUP: interrupt_flag.h), else a close request
//   of the display's window (its close button, the window manager's close) taken from the queue.
// - message_box: SDL's message box; without a display the text goes to standard error and 0
//   returns.
// - dialog_box: looks the template up in the program's resources (a lookup function given at
//   construction) and runs it with run_sdl_dialog; -1 when it is missing, malformed, or there is no
//   display.
//
// Limitations: single-threaded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "port/desktop.h"

namespace tessora::platform {

class TextPainter;

// Finds resource `id` of the program: sets `data` and `size` and returns true, or returns false.
using ResourceLookup = bool (*)(std::int32_t id, const std::uint8_t** data, std::size_t* size);

class SdlDesktop final : public Desktop {
  public:
    // `painter` is borrowed and must outlive this object.
    SdlDesktop(ResourceLookup resources, const TextPainter& painter)
        : resources_(resources), painter_(painter) {}

    std::uint32_t milliseconds() override;
    bool key_pressed(Key key) override;
    StopRequest stop_request() override;
    std::int32_t message_box(WindowHandle owner, const char* text, const char* caption,
                             std::uint32_t style) override;
    WindowHandle foreground_window() override;
    std::intptr_t dialog_box(ModuleHandle instance, std::int32_t template_id, WindowHandle owner,
                             DialogProcedure procedure, LParam init_param) override;

  private:
    // Takes every pending event from SDL's queue.
    void drain_events();

    ResourceLookup resources_;
    const TextPainter& painter_;
    std::array<bool, 3> pressed_since_poll_{};  // indexed by Key
    bool close_requested_ = false;              // a close request of the display's window came
};

}  // namespace tessora::platform
