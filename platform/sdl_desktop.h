// The real desktop services over SDL2 (clock, keys, message box, dialogs); the program's entry point creates one.
//
// - milliseconds: a monotonic clock, wrapping modulo 2^32 like any 32-bit millisecond counter.
// - key_pressed: lets the window system deliver its pending events (pump_events), then reports the key
//   as down when SDL's keyboard state says so or a key-down event for it arrived since the previous
//   poll of that key. SDL sees keys only while one of the program's windows has the keyboard focus.
// - stop_request: an interrupt (Ctrl-C, SIGTERM, SIGHUP: interrupt_flag.h), else the quit that the
//   display's window procedure posts on a close request, once delivered by a key poll.
// - message_box: SDL's message box; without a display the text goes to standard error and 0 returns.
// - dialog_box: looks the template up in the program's resources (a lookup function given at
//   construction) and runs it with run_sdl_dialog; -1 when it is missing, malformed, or there is no
//   display.
//
// Limitations: single-threaded; the window system must outlive this object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/desktop.h"
#include "platform/sdl_window_system.h"

namespace tessora::platform {

class TextPainter;

// Finds resource `id` of the program: sets `data` and `size` and returns true, or returns false.
using ResourceLookup = bool (*)(std::int32_t id, const std::uint8_t** data, std::size_t* size);

class SdlDesktop final : public Desktop {
  public:
    // `windows`, `painter` are borrowed and must outlive this object.
    SdlDesktop(SdlWindowSystem& windows, ResourceLookup resources, const TextPainter& painter);
    ~SdlDesktop() override;
    SdlDesktop(const SdlDesktop&) = delete;
    SdlDesktop& operator=(const SdlDesktop&) = delete;

    std::uint32_t milliseconds() override;
    bool key_pressed(Key key) override;
    StopRequest stop_request() override;
    std::int32_t message_box(WindowHandle owner, const char* text, const char* caption,
                             std::uint32_t style) override;
    WindowHandle foreground_window() override;
    std::intptr_t dialog_box(ModuleHandle instance, std::int32_t template_id, WindowHandle owner,
                             DialogProcedure procedure, LParam init_param) override;

  private:
    static void on_event(const SDL_Event& event, void* context);

    SdlWindowSystem& windows_;
    ResourceLookup resources_;
    const TextPainter& painter_;
    std::array<bool, 3> pressed_since_poll_{};  // indexed by Key
};

}  // namespace tessora::platform
