// vostik_close: releases the display system's objects, destroys the window, unregisters the class,
// shows the pointer.
#include "port/vostik.h"
#include "display/vostik_state.h"

namespace tessora {

namespace p = platform;

void vostik_close() {
    VostikState& s = vostik_state();
    if (s.system != nullptr) {
        p::WindowSystem& ws = *s.system;
        // The primary heads the flip chain in full-screen mode; the back surface and the clipper go
        // with the device. Only what exists is released.
        if (s.primary != nullptr) s.primary->release();
        if (s.direct_draw != nullptr) {
            s.direct_draw->release();
            s.direct_draw = nullptr;
        }
        if (s.window != p::WindowHandle::none) ws.destroy_window(s.window);
        if (s.class_registered) ws.unregister_class("vostik", s.instance);
        ws.show_cursor(true);
    }
    s = VostikState{};
}

}  // namespace tessora
