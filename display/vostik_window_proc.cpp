// vostik_window_proc: the window procedure of the class "vostik" (repaint, close, activation,
// screen saver).
#include "port/vostik.h"
#include "display/vostik_window_proc.h"
#include "display/vostik_state.h"

namespace tessora {

namespace p = platform;

p::LResult vostik_window_proc(p::WindowHandle window, std::uint32_t message, p::WParam wparam,
                              p::LParam lparam) {
    VostikState& s = vostik_state();
    if (s.system == nullptr)
        return 0;  // not registered by an open in progress; nothing to answer with
    switch (message) {
        case p::kMessagePaint:
            vostik_show(window);
            break;
        case p::kMessageClose:
            s.system->post_quit_message(0);  // the window stays
            return 0;
        case p::kMessageActivateApp:
            s.active = wparam != 0 ? 1 : 0;
            break;
        case p::kMessageSysCommand: {
            // The command's four low bits are the system's own: only the rest names it.
            const p::WParam command = wparam & 0xFFF0;
            if (command == p::kSysCommandScreenSave || command == p::kSysCommandMonitorPower)
                return 0;
            break;
        }
        default:
            break;
    }
    return s.system->default_window_procedure(window, message, wparam, lparam);
}

}  // namespace tessora
