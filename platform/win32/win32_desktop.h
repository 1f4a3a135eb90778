// The real desktop services over Win32 (clock, keys, message box, dialogs); the Windows entry point
// creates one.
//
// - milliseconds: timeGetTime, the multimedia timer's millisecond count (wraps modulo 2^32). Its
//   steps follow the system's timer tick, 15.6 ms by default: the object asks for a 1 ms tick
//   with timeBeginPeriod(1) for its lifetime (timeEndPeriod at destruction), so the elapsed time
//   the title, the bars and the end read moves by the millisecond.
// - key_pressed: lets the window system dispatch the messages waiting for this thread
//   (pump_events), then GetAsyncKeyState of VK_ESCAPE, VK_UP or VK_DOWN: non-zero when the key is
//   down now or was pressed since the previous query, whatever window has the keyboard focus.
// - stop_request: an interrupt (a console's Ctrl-C or Ctrl-Break, interrupt_flag.h), else the quit
//   message that the display's window procedure posts on a close request, once pumped.
// - message_box: MessageBoxA; when no box can be shown (result 0) the text also goes to standard
//   error.
// - foreground_window: GetForegroundWindow.
// - dialog_box: DialogBoxParamA over the program's own dialog resource `template_id`, run by the
//   system's dialog manager. The portable dialog procedure is reached through a Win32 dialog
//   procedure of this backend, which hands it a Dialog over the dialog's window (EndDialog,
//   CheckDlgButton, IsDlgButtonChecked) and the caller's init_param. The dialog gets the program's
//   icon, and its name as caption when the template has none (win32_program_identity.h).
//
// Limitations: single-threaded; the window system must outlive this object.
#pragma once

#include <cstdint>

#include "port/desktop.h"
#include "platform/win32/win32_window_system.h"

namespace tessora::platform {

class Win32Desktop final : public Desktop {
  public:
    // `windows` is borrowed and must outlive this object.
    explicit Win32Desktop(Win32WindowSystem& windows);
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    std::uint32_t milliseconds() override;
    bool key_pressed(Key key) override;
    StopRequest stop_request() override;
    std::int32_t message_box(WindowHandle owner, const char* text, const char* caption,
                             std::uint32_t style) override;
    WindowHandle foreground_window() override;
    std::intptr_t dialog_box(ModuleHandle instance, std::int32_t template_id, WindowHandle owner,
                             DialogProcedure procedure, LParam init_param) override;

  private:
    Win32WindowSystem& windows_;
};

}  // namespace tessora::platform
