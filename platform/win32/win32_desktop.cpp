// The real desktop services over Win32; see win32_desktop.h.
#include "platform/win32/win32_desktop.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

#include "port/interrupt_flag.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_program_identity.h"

namespace tessora::platform {

namespace {

int virtual_key_of(Key key) {
    switch (key) {
        case Key::escape:
            return VK_ESCAPE;
        case Key::up:
            return VK_UP;
        case Key::down:
            return VK_DOWN;
    }
    return 0;
}

// A running dialog as the portable procedure sees it.
class Win32Dialog final : public Dialog {
  public:
    explicit Win32Dialog(HWND window) : window_(window) {}
    bool end_dialog(std::intptr_t result) override { return EndDialog(window_, result) != FALSE; }
    bool check_button(std::int32_t id, std::uint32_t state) override {
        return CheckDlgButton(window_, id, state) != FALSE;
    }
    std::uint32_t button_state(std::int32_t id) override { return IsDlgButtonChecked(window_, id); }

  private:
    HWND window_;
};

// What dialog_box hands the Win32 procedure through DialogBoxParamA's parameter.
struct DialogCall {
    DialogProcedure procedure;
    LParam init_param;
};

// The timer that looks for Ctrl-C while the launcher waits: the console's handler runs on a thread
// of its own and cannot end a dialog of this one.
constexpr UINT_PTR kInterruptTimer = 0x7E55;
constexpr UINT kInterruptPollMs = 100;

INT_PTR CALLBACK forward_dialog_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER && wparam == kInterruptTimer) {
        // Ctrl-C cancels the launcher, as its close button does.
        if (interrupt_requested()) {
            KillTimer(window, kInterruptTimer);
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        return TRUE;
    }
    if (message == WM_INITDIALOG) {
        give_win32_dialog_identity(window);
        SetTimer(window, kInterruptTimer, kInterruptPollMs, nullptr);
        SetWindowLongPtrA(window, DWLP_USER, lparam);
        auto* call = reinterpret_cast<DialogCall*>(lparam);
        Win32Dialog dialog(window);
        return call->procedure(&dialog, message, wparam, call->init_param) ? TRUE : FALSE;
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) find no call yet and are left to the dialog
    // manager.
    auto* call = reinterpret_cast<DialogCall*>(GetWindowLongPtrA(window, DWLP_USER));
    if (call == nullptr) return FALSE;
    Win32Dialog dialog(window);
    return call->procedure(&dialog, message, wparam, lparam) ? TRUE : FALSE;
}

}  // namespace

Win32Desktop::Win32Desktop(Win32WindowSystem& windows) : windows_(windows) {
    timeBeginPeriod(1);
}

Win32Desktop::~Win32Desktop() {
    timeEndPeriod(1);
}

std::uint32_t Win32Desktop::milliseconds() {
    return timeGetTime();
}

bool Win32Desktop::key_pressed(Key key) {
    windows_.pump_events();
    return GetAsyncKeyState(virtual_key_of(key)) != 0;
}

StopRequest Win32Desktop::stop_request() {
    if (interrupt_requested()) return StopRequest::interrupt;
    return windows_.quit_posted() ? StopRequest::close : StopRequest::none;
}

std::int32_t Win32Desktop::message_box(WindowHandle owner, const char* text, const char* caption,
                                       std::uint32_t style) {
    const int chosen = MessageBoxA(to_hwnd(owner), text, caption, style);
    if (chosen == 0) std::fprintf(stderr, "%s: %s\n", caption, text);
    return chosen;
}

WindowHandle Win32Desktop::foreground_window() {
    return to_window_handle(GetForegroundWindow());
}

std::intptr_t Win32Desktop::dialog_box(ModuleHandle instance, std::int32_t template_id,
                                       WindowHandle owner, DialogProcedure procedure,
                                       LParam init_param) {
    if (procedure == nullptr) return -1;
    HMODULE module = to_hmodule(instance);
    if (module == nullptr) module = GetModuleHandleA(nullptr);  // the program's own resources
    DialogCall call{procedure, init_param};
    return DialogBoxParamA(module, MAKEINTRESOURCEA(template_id), to_hwnd(owner),
                           &forward_dialog_message, reinterpret_cast<LPARAM>(&call));
}

}  // namespace tessora::platform
