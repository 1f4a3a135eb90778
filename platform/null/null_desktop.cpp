// The null port's desktop; see null_desktop.h.
#include "platform/null/null_desktop.h"

#include <cstdio>

namespace tessora::platform {

// Two readings always differ by 0, so a loop that waits for this clock to advance would never end.
std::uint32_t NullDesktop::milliseconds() {
    return 0;
}

bool NullDesktop::key_pressed(Key key) {
    return key == Key::escape;
}

StopRequest NullDesktop::stop_request() {
    return StopRequest::none;
}

std::int32_t NullDesktop::message_box(WindowHandle, const char* text, const char* caption,
                                      std::uint32_t) {
    // The caption leads the line. Both strings are printed through %s, so neither may be null; the
    // owner and style arguments are ignored.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 0;
}

WindowHandle NullDesktop::foreground_window() {
    return WindowHandle::none;
}

std::intptr_t NullDesktop::dialog_box(ModuleHandle, std::int32_t, WindowHandle, DialogProcedure,
                                      LParam) {
    return -1;
}

}  // namespace tessora::platform
