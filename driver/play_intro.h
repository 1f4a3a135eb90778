// Plays the intro live on a desktop, paced by its clock and steered by its keys: start-up,
// launcher, display, frame loop and shutdown; called by each platform's entry point
// (platform/sdl/sdl_main.cpp, platform/win32/win32_main.cpp, platform/web/page/web_main.cpp) and
// the driver tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/audio_library.h"
#include "driver/flash_limiter.h"
#include "driver/intro_state.h"
#include "driver/music_search.h"
#include "port/desktop.h"

namespace tessora {

// The services a run uses. All borrowed for the call. The display is vostik (port/vostik.h),
// whichever the program links; on Windows it runs over a window system that the entry point
// installs beforehand (display/window_system.h), and the other platforms' displays need none.
struct IntroServices {
    platform::Desktop& desktop;  // clock, keys, message box, launcher dialog
    AudioLibrary& audio;         // music and spectrum
    std::FILE* notes =
        nullptr;  // one line each when the music or the display cannot be had; null: silent
};

// Where a run starts from: the command line's choices (command_line.h) and the music found
// (music_search.h). The defaults are the designed run.
struct IntroStart {
    bool fullscreen = true;  // full screen (--windowed: off)
    bool sound = true;       // sound (--mute: off)
    // Show the launcher before the display opens; false: start as if its button was clicked.
    bool launcher = true;
    std::string music = kMusicFileName;  // the music opened before the launcher
    // The flash limiter (flash_limiter.h) in the frame loop: on, so that no music and no silence
    // can make the picture flash more than three times a second; off (--exact-flashes) for
    // every flash the trigger fires.
    bool limit_flashes = true;
    // The limiter the run uses when limit_flashes, borrowed (so that its caller can tell how many
    // flashes it held back: the page shows that); null: one of the run's own.
    FlashLimiter* flash_limiter = nullptr;
    // Where tess.ogg was looked for when no place had it, for the note that says so; "" when
    // `music` was given on the command line or found.
    std::string music_searched;
};
inline constexpr const char* kVersionMessage = "BASS version 2.1 was not loaded";
inline constexpr const char* kVersionCaption = "Incorrect BASS.DLL";
inline constexpr std::uint32_t kOutputRate = 44100;  // Hz

// Runs the intro once and returns the process exit code: 0 after a run (Esc, the end of the
// timeline, or the close request of a windowed display) and after the audio library version
// message, 1 when the launcher is cancelled (an interrupt there cancels it too), 130
// (kExitInterrupted) when an interrupt (Ctrl-C) ended the run; the shutdown is Esc's either way.
// Sets intro_options() first: the defaults, with the full-screen and sound options taken from
// `start` (which the launcher may still change, as it would change the defaults).
// Allocates nothing inside the frame loop.
std::int32_t play_intro(const IntroServices& services, IntroState& state,
                        const IntroStart& start = IntroStart{});

}  // namespace tessora
