// The real desktop services over SDL2; see sdl_desktop.h.
#include "platform/sdl/sdl_desktop.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "port/interrupt_flag.h"
#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_video.h"
#include "resources/dialog_template.h"

namespace tessora::platform {
namespace {

// Adding a Key means adding a case here, an entry to the list in drain_events and a slot in
// pressed_since_poll_, which holds three.
SDL_Scancode scancode_of(Key key) {
    switch (key) {
        case Key::escape:
            return SDL_SCANCODE_ESCAPE;
        case Key::up:
            return SDL_SCANCODE_UP;
        case Key::down:
            return SDL_SCANCODE_DOWN;
    }
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

void SdlDesktop::drain_events() {
    // With video not started there is no queue to read, so key_pressed can then report only a
    // press latched earlier.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        sdl_display_handle_event(event);
        if (event.type == SDL_KEYDOWN) {
            for (Key key : {Key::escape, Key::up, Key::down}) {
                // Repeats are not filtered out, so a held key sets its latch again with each
                // repeat event.
                if (event.key.keysym.scancode == scancode_of(key))
                    pressed_since_poll_[static_cast<std::size_t>(key)] = true;
            }
        } else if (event.type == SDL_QUIT ||
                   (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            // Stays set once raised: every later stop_request reports the close unless an
            // interrupt outranks it.
            close_requested_ = true;
        }
    }
}

std::uint32_t SdlDesktop::milliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Unsigned subtraction of two readings survives the wrap: from 4294967290 to 4 gives 10 ms.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool SdlDesktop::key_pressed(Key key) {
    drain_events();
    const auto index = static_cast<std::size_t>(key);
    // Reading clears this key's latch alone. A tap that went down and up between two polls is thus
    // reported once, though the keyboard state below no longer shows it.
    bool down = pressed_since_poll_[index];
    pressed_since_poll_[index] = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        const int code = scancode_of(key);
        if (state != nullptr && code < count && state[code] != 0) down = true;
    }
    return down;
}

// Reads flags only and takes no events itself, so a window close shows up here only after
// key_pressed has drained the queue.
StopRequest SdlDesktop::stop_request() {
    if (interrupt_requested()) return StopRequest::interrupt;
    return close_requested_ ? StopRequest::close : StopRequest::none;
}

std::int32_t SdlDesktop::message_box(WindowHandle owner, const char* text, const char* caption,
                                     std::uint32_t style) {
    (void)owner;
    (void)style;  // only kMessageBoxOk is used: one OK button
    // Stays -1 when video cannot start, and SDL returns a negative value when the box fails;
    // either way the text goes to standard error.
    int shown = -1;
    if (start_sdl_video()) {
        shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
        // Gives back only the reference taken above, so a display that is already open keeps its
        // video subsystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (shown == 0) return kResultOk;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 0;
}

WindowHandle SdlDesktop::foreground_window() {
    // SDL cannot name another program's window; the intro has none of its own when it asks.
    return WindowHandle::none;
}

std::intptr_t SdlDesktop::dialog_box(ModuleHandle instance, std::int32_t template_id,
                                     WindowHandle owner, DialogProcedure procedure,
                                     LParam init_param) {
    (void)instance;
    (void)owner;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // Lookup and parsing come before any window is made, so a missing or malformed template fails
    // without starting video.
    if (resources_ == nullptr || !resources_(template_id, &data, &size)) return -1;
    DialogTemplate dialog_template;
    if (!parse_dialog_template(data, size, dialog_template)) return -1;
    return run_sdl_dialog(dialog_template, procedure, init_param, painter_);
}

}  // namespace tessora::platform
