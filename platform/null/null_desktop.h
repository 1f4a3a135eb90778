// The null port's desktop (port/desktop.h): no clock, no keyboard, no windows.
//
// - milliseconds: always 0, a clock that never moves.
// - key_pressed: Esc reads as held down, Up and Down as up: with no keyboard to end the run, a
//   run ends after its first pass, as Esc ends it.
// - stop_request: none.
// - message_box: the text goes to standard error; 0 (no box shown).
// - foreground_window: none.
// - dialog_box: -1 (no dialog manager), which the driver reads as a launcher that could not be
//   shown: the run starts with the options as they are.
#pragma once

#include "port/desktop.h"

namespace tessora::platform {

class NullDesktop final : public Desktop {
  public:
    std::uint32_t milliseconds() override;
    bool key_pressed(Key key) override;
    StopRequest stop_request() override;
    std::int32_t message_box(WindowHandle owner, const char* text, const char* caption,
                             std::uint32_t style) override;
    WindowHandle foreground_window() override;
    std::intptr_t dialog_box(ModuleHandle instance, std::int32_t template_id, WindowHandle owner,
                             DialogProcedure procedure, LParam init_param) override;
};

}  // namespace tessora::platform
