// Plays the intro live on a desktop; see play_intro.h.
#include "driver/play_intro.h"

#include "audio/music_decoder.h"
#include "port/vostik.h"
#include "driver/launcher.h"
#include "driver/options.h"
#include "port/interrupt_flag.h"

namespace tessora {
namespace {

void note(const IntroServices& services, const char* line) {
    if (services.notes != nullptr) {
        std::fputs(line, services.notes);
        std::fputc('\n', services.notes);
        std::fflush(services.notes);
    }
}

// The one line said when no music can be played: where tess.ogg was looked for when no place had
// it, else which file and why.
void note_silent_music(const IntroServices& services, const IntroStart& start) {
    if (services.notes == nullptr) return;
    if (!start.music_searched.empty()) {
        const MusicSearch search{start.music, start.music_searched, false};
        std::fprintf(services.notes, "tessora: %s; the intro runs silent\n",
                     music_not_found(search).c_str());
    } else {
        const std::string why =
            why_music_gives_nothing(start.music, [] { return interrupt_requested(); });
        if (why.empty()) return;  // an interrupt: the run ends at once, without a word on the file
        std::fprintf(services.notes,
                     "tessora: %s could not be played: the file %s; the intro runs silent\n",
                     start.music.c_str(), why.c_str());
    }
    std::fflush(services.notes);
}

// A key poll also reports a press made since the previous poll of that key, and on Windows that
// memory belongs to the whole desktop: an Esc pressed in a console before the start, or the Up that
// recalled the command, would end the run after one frame or turn the top bar off. One poll of each
// key before the first pass forgets them, so only presses during the run count; a key still held
// down reads as down in the first pass all the same.
void forget_earlier_key_presses(platform::Desktop& desktop) {
    for (const platform::Key key : {platform::Key::down, platform::Key::up, platform::Key::escape})
        desktop.key_pressed(key);
}

// The frame loop: one pass per frame until Esc or the first pass that reads 118000 ms or more;
// also, as Esc, on an interrupt (Ctrl-C) and, in a windowed run, on a request to close the window.
// Returns true when an interrupt ended it. `windowed`: the display is a window (asked for, or the
// fallback of a full-screen display that could not be opened).
bool run_frame_loop(const IntroServices& services, IntroState& state, std::uint32_t stream,
                    std::uint32_t start_stamp, const IntroStart& start, bool windowed) {
    IntroOptions& options = intro_options();
    platform::Desktop& desktop = services.desktop;
    FlashLimiter limiter;
    FlashLimiter* const flash_limiter =
        !start.limit_flashes ? nullptr
                             : (start.flash_limiter != nullptr ? start.flash_limiter : &limiter);
    for (;;) {
        // A 32-bit wrap-around difference read as a signed number.
        const auto elapsed = static_cast<std::int32_t>(desktop.milliseconds() - start_stamp);
        services.audio.fetch_data(stream, state.buffers.spectrum, kDataFft2048);
        state.pass(elapsed, options.bars, flash_limiter);
        vostik_present(state.buffers.frame);
        if (desktop.key_pressed(platform::Key::down)) options.bars.bottom = !options.bars.bottom;
        if (desktop.key_pressed(platform::Key::up)) options.bars.top = !options.bars.top;
        if (desktop.key_pressed(platform::Key::escape)) break;
        // A full-screen display has no close button: there, close requests are ignored and Esc is
        // the way out. A window has one, and a terminal has Ctrl-C.
        const platform::StopRequest stop = desktop.stop_request();
        if (stop == platform::StopRequest::interrupt) return true;
        if (stop == platform::StopRequest::close && windowed) break;
        if (elapsed >= kRunLengthMs) break;
    }
    return false;
}

// The audio output, on the foreground window, and the music's stream (0 when the music cannot be
// played, which is said in one line).
std::uint32_t open_music(const IntroServices& services, const IntroStart& start) {
    AudioLibrary& audio = services.audio;
    audio.init_output(
        kDefaultDevice, kOutputRate, 0,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(services.desktop.foreground_window())));
    const std::uint32_t stream = audio.create_file_stream(start.music.c_str(), 0, 0, 0);
    if (stream == 0) note_silent_music(services, start);
    return stream;
}

// The display, full-screen or windowed. Full-screen that cannot be had at any depth (a screen
// that cannot switch to 640 x 480) falls back to the window, which such a screen can show; when
// no display opens, the music plays without a picture. Returns whether the display is a window.
bool open_display(const IntroServices& services, bool windowed) {
    if (vostik_open("", kFrameWidth, kFrameHeight, windowed ? 0 : 1) != 0) return windowed;
    bool shown = false;
    if (!windowed) {
        vostik_close();
        shown = vostik_open("", kFrameWidth, kFrameHeight, 0) != 0;
        if (shown)
            note(services, "tessora: full-screen could not be opened; the intro runs in a window");
    }
    if (!shown) {
        note(services,
             "tessora: the display could not be opened; the music plays without a picture");
    }
    return true;
}

}  // namespace

// The start-up in its order: options, the images and font, the audio library's version, the
// audio output and music, the launcher, mute, the display, the music started, the start stamp,
// the swarm; then the frame loop and the shutdown.
std::int32_t play_intro(const IntroServices& services, IntroState& state, const IntroStart& start) {
    platform::Desktop& desktop = services.desktop;
    AudioLibrary& audio = services.audio;
    IntroOptions& options = intro_options();

    options = IntroOptions{};  // the defaults, then the command line's choices
    options.fullscreen = start.fullscreen;
    options.sound = start.sound;
    state.prepare_assets();

    if (audio.version_word() != kAudioLibraryVersion) {
        desktop.message_box(platform::WindowHandle::none, kVersionMessage, kVersionCaption,
                            platform::kMessageBoxOk);
        return 0;
    }
    const std::uint32_t stream = open_music(services, start);
    if (interrupt_requested()) {  // Ctrl-C while the music was opening: end before any window
        audio.release();
        return kExitInterrupted;
    }

    if (start.launcher) {
        const std::intptr_t launched =
            desktop.dialog_box(platform::ModuleHandle::none, kLauncherTemplateId,
                               platform::WindowHandle::none, launcher_dialog_proc, 0);
        if (launched == 0) return 1;
    }

    if (!options.sound) audio.set_output_volume(0.0f);
    const bool windowed = open_display(services, !options.fullscreen);
    audio.play(stream, false);
    const std::uint32_t start_stamp = desktop.milliseconds();
    state.start_swarm();
    forget_earlier_key_presses(desktop);

    const bool interrupted = run_frame_loop(services, state, stream, start_stamp, start, windowed);

    audio.stop_output();  // shutdown
    audio.release();
    vostik_close();
    return interrupted ? kExitInterrupted : 0;
}

}  // namespace tessora
