// The whole intro (intro_fixture.h) over the DirectDraw display of display/ on the scripted window
// system: for tests of a run that reach below the display's three functions (lost surfaces,
// activation, what the screen shows); used by the reliability tests.
//
// Construct it in a test (it installs its window system until it is destroyed; one at a time),
// adjust `desktop.script` and `windows.script`, then run(). The log's display records are the
// window system's ("display.primary.flip(...)"), and every key poll lets it deliver its pending
// messages, as a desktop's poll does on Windows.
#pragma once

#include "display/window_system.h"
#include "tests/support/intro_fixture.h"
#include "tests/support/scripted_window_system.h"

namespace tessora::testing {

// Holds the window system, so that it exists before the fixture is given its record.
struct ScriptedWindows {
    platform::ScriptedWindowSystem windows;
};

class DirectDrawIntro : private ScriptedWindows, public ScriptedIntro {
  public:
    DirectDrawIntro() : ScriptedIntro(windows.calls) {
        windows.recording = true;
        platform::install_window_system(&windows);
        desktop.on_key_poll = [this] { windows.pump_events(); };
    }
    ~DirectDrawIntro() { platform::install_window_system(nullptr); }
    DirectDrawIntro(const DirectDrawIntro&) = delete;
    DirectDrawIntro& operator=(const DirectDrawIntro&) = delete;

    using ScriptedWindows::windows;
};

}  // namespace tessora::testing
