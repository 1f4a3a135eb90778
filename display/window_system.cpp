// The process-wide pointer to the installed window system; set by the program's entry point or a
// test, read by vostik.
#include "display/window_system.h"

namespace tessora::platform {

namespace {
WindowSystem* g_installed = nullptr;  // not owned; see window_system.h
}

void install_window_system(WindowSystem* system) {
    g_installed = system;
}

WindowSystem* installed_window_system() {
    return g_installed;
}

}  // namespace tessora::platform
