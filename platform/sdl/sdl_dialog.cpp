// Runs one modal dialog in an SDL2 window; see sdl_dialog.h.
#include "platform/sdl/sdl_dialog.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "port/interrupt_flag.h"
#include "platform/sdl/sdl_video.h"

namespace tessora::platform {

namespace {

// Copies the controller's picture into the window surface.
void show(SDL_Window* window, const DialogController& dialog, std::vector<std::uint32_t>& pixels,
          const TextPainter& painter) {
    const std::int32_t w = dialog.client_width();
    const std::int32_t h = dialog.client_height();
    dialog.paint(pixels.data(), w, painter);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    SDL_ConvertPixels(std::min(w, surface->w), std::min(h, surface->h), SDL_PIXELFORMAT_XRGB8888,
                      pixels.data(), w * 4, surface->format->format, surface->pixels,
                      surface->pitch);
    SDL_UpdateWindowSurface(window);
}

// The dialog's window, centred, with the program's icon, raised; null when none can be made. A
// dialog without a caption is named as the intro's window is: the program's name, in the window
// manager's list and the task bar.
SDL_Window* open_dialog_window(const DialogTemplate& dialog_template,
                               const DialogController& dialog) {
    const char* title =
        !dialog_template.title.empty() ? dialog_template.title.c_str() : sdl_program_name();
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         dialog.client_width(), dialog.client_height(), SDL_WINDOW_SHOWN);
    if (window == nullptr) return nullptr;
    give_sdl_window_icon(window);
    SDL_RaiseWindow(window);
    return window;
}

// A key pressed in the dialog's window (repeats excluded): the keys a dialog answers.
void press_key(DialogController& dialog, const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            dialog.key_enter();
            break;
        case SDLK_ESCAPE:
            dialog.key_escape();
            break;
        case SDLK_SPACE:
            dialog.key_space();
            break;
        case SDLK_TAB:
            dialog.key_tab((key.mod & KMOD_SHIFT) != 0);
            break;
        default:
            break;
    }
}

// Hands one event to the dialog: the quit and close requests, the keys and the left button, of
// the dialog's window (`window_id`) alone.
void handle_event(DialogController& dialog, const SDL_Event& event, std::uint32_t window_id) {
    switch (event.type) {
        case SDL_QUIT:
            dialog.close_request();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != window_id) break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) dialog.close_request();
            break;
        case SDL_KEYDOWN:
            if (event.key.windowID != window_id || event.key.repeat != 0) break;
            press_key(dialog, event.key.keysym);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.windowID == window_id && event.button.button == SDL_BUTTON_LEFT) {
                dialog.mouse_down(Point{event.button.x, event.button.y});
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == window_id && event.button.button == SDL_BUTTON_LEFT) {
                dialog.mouse_up(Point{event.button.x, event.button.y});
            }
            break;
        default:
            break;
    }
}

}  // namespace

std::intptr_t run_sdl_dialog(const DialogTemplate& dialog_template, DialogProcedure procedure,
                             LParam init_param, const TextPainter& painter) {
    if (!start_sdl_video()) return -1;
    DialogController dialog(dialog_template, procedure, init_param);
    SDL_Window* window = open_dialog_window(dialog_template, dialog);
    if (window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return -1;
    }
    const std::uint32_t window_id = SDL_GetWindowID(window);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(dialog.client_width()) *
                                      static_cast<std::size_t>(dialog.client_height()));
    dialog.start();
    show(window, dialog, pixels, painter);
    while (!dialog.ended()) {
        // Ctrl-C at the launcher cancels it, as its close button does; the wait below ends at
        // least every 100 ms to look.
        if (interrupt_requested()) {
            dialog.close_request();
            break;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) == 0) continue;
        handle_event(dialog, event, window_id);
        if (!dialog.ended()) show(window, dialog, pixels, painter);
    }
    SDL_DestroyWindow(window);
    // Let the window manager see the window go before anything else appears.
    SDL_PumpEvents();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return dialog.result();
}

}  // namespace tessora::platform
