// The page's desktop services (clock, keys, message, the launcher as the page's button); the page's
// entry point creates one.
//
// - milliseconds: the run's clock (web_page.h: performance.now), wrapping modulo 2^32.
// - key_pressed: the page's key state (web_page.h): down now, or pressed since the previous poll
//   of that key. Keys reach the page while it has the keyboard focus.
// - stop_request: never anything: the page has no signals, and leaving full-screen ends its run
//   through the page's key state as Esc.
// - message_box: the page's message with an OK button; waits for it and returns kResultOk.
// - dialog_box: the launcher is the page's one button "tessora". The dialog procedure gets
//   kMessageInitDialog (its check boxes are kept but not shown: the page has none, so the
//   options stay at their defaults), then, for a click on the button or Enter, kMessageCommand
//   with kResultOk, until it ends the dialog. There is nothing to cancel with.
//
// Limitations: single-threaded; every template id shows the same button.
#pragma once

#include <cstdint>

#include "port/desktop.h"

namespace tessora::platform {

class WebDesktop final : public Desktop {
  public:
    std::uint32_t milliseconds() override;
    bool key_pressed(Key key) override;
    StopRequest stop_request() override;
    std::int32_t message_box(WindowHandle owner, const char* text, const char* caption,
                             std::uint32_t style) override;
    WindowHandle foreground_window() override { return WindowHandle::none; }
    std::intptr_t dialog_box(ModuleHandle instance, std::int32_t template_id, WindowHandle owner,
                             DialogProcedure procedure, LParam init_param) override;
};

}  // namespace tessora::platform
