// Entry point of the page: wires the web platform and its audio to the intro's run, and back to the
// button after each run.
//
// The page's script (platform/web/page/page.js) starts it. With arguments "--check PASSES
// silent|music" it runs the page's check mode instead (platform/web/page/page_check.h); with
// "--exact-flashes" (the page's ?exact-flashes) its runs have no flash limiter, as the intro's
// option of that name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/intro.h"
#include "platform/web/web_audio_library.h"
#include "platform/web/web_desktop.h"
#include "platform/web/page/page_check.h"

int main(int argc, char** argv) {
    using namespace tessora;
    if (argc == 4 && std::strcmp(argv[1], "--check") == 0) {
        return run_page_check(std::atoi(argv[2]), std::strcmp(argv[3], "music") == 0);
    }

    platform::WebDesktop desktop;
    WebAudioLibrary audio;
    const IntroServices services{desktop, audio, stderr};
    IntroStart start;
    start.limit_flashes = !(argc == 2 && std::strcmp(argv[1], "--exact-flashes") == 0);
    // Each run starts afresh, as a new process would; the page stays open between runs.
    for (;;) {
        auto state = std::make_unique<IntroRun>();
        run_intro(services, *state, start);
    }
}
