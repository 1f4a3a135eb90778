// SDL's video subsystem shared by the SDL platform files; see sdl_video.h.
#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace tessora::platform {
namespace {

// The program's identity for the rest of the process (set once by the entry point).
struct Identity {
    const char* name = "";
    IconImage icon;
};

Identity& identity() {
    static Identity value;
    return value;
}

bool has_text(const char* value) {
    return value != nullptr && value[0] != '\0';
}

}  // namespace

void set_sdl_process_hints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

void set_sdl_program_identity(const char* name, const IconImage& icon) {
    identity().name = has_text(name) ? name : "";
    identity().icon = icon;
    if (has_text(name)) {
        // SDL names its windows' class from these when the video subsystem starts; a name the
        // user set in the environment wins.
        setenv("SDL_VIDEO_X11_WMCLASS", name, 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", name, 0);
        SDL_SetHint(SDL_HINT_APP_NAME, name);
    }
}

const char* sdl_program_name() {
    return identity().name;
}

void give_sdl_window_icon(SDL_Window* window) {
    const IconImage& icon = identity().icon;
    if (window == nullptr || icon.rgba == nullptr || icon.width <= 0 || icon.height <= 0) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
}

bool start_sdl_video() {
    // No display server at all: SDL would quietly fall back to an invisible driver.
    if (!has_text(std::getenv("DISPLAY")) && !has_text(std::getenv("WAYLAND_DISPLAY")))
        return false;
    set_sdl_process_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

}  // namespace tessora::platform
