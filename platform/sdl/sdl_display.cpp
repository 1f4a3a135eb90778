// vostik_open, vostik_present and vostik_close on SDL2; see sdl_display.h.
#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <optional>

#include "port/vostik.h"
#include "platform/sdl/sdl_letterbox.h"
#include "platform/sdl/sdl_video.h"

namespace tessora {
namespace p = platform;

namespace {

// 1/60 s, rounded up to the clock's tick.
constexpr auto kFrameTime =
    std::chrono::ceil<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / 60));

// The one display of the process. All zero / null until vostik_open; back to that at vostik_close.
struct SdlDisplay {
    bool video = false;                // this display started SDL's video subsystem
    SDL_Window* window = nullptr;      // owned
    SDL_Renderer* renderer = nullptr;  // owned, drawing into `window`
    SDL_Texture* texture = nullptr;    // owned, width x height XRGB8888, streaming
    std::int32_t width = 0;            // of the frame, pixels
    std::int32_t height = 0;
    bool fullscreen = false;
    bool active = false;  // the window has the keyboard focus
    std::uint64_t shown = 0;
};

SdlDisplay& display() {
    static SdlDisplay value;
    return value;
}

// Pacing lives for the process: a present after a failed open paces too.
struct Pacing {
    p::SteadyFrameClock steady;
    p::FrameClock* clock = &steady;
    std::chrono::steady_clock::duration minimum = kFrameTime;
    std::optional<p::FramePacer> pacer{std::in_place, steady, kFrameTime};
};

Pacing& pacing() {
    static Pacing value;
    return value;
}

bool make_texture(SdlDisplay& d) {
    if (d.texture != nullptr) SDL_DestroyTexture(d.texture);
    d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  d.width, d.height);
    if (d.texture == nullptr) return false;
    SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(d.texture, SDL_ScaleModeNearest);
    return true;
}

// Draws the texture letterboxed into the whole output and shows it.
void draw(const SdlDisplay& d) {
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(d.renderer, &output_width, &output_height);
    SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
    SDL_RenderClear(d.renderer);
    if (output_width > 0 && output_height > 0) {
        const p::PictureArea fit =
            p::letterbox_rect(output_width, output_height, d.width, d.height);
        const SDL_Rect dest{fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top};
        SDL_RenderCopy(d.renderer, d.texture, nullptr, &dest);
    }
    SDL_RenderPresent(d.renderer);
}

}  // namespace

std::int32_t vostik_open(const char* title, std::int32_t width, std::int32_t height,
                         std::int32_t fullscreen) {
    SdlDisplay& d = display();
    Pacing& pace = pacing();
    pace.pacer.emplace(*pace.clock, pace.minimum);
    if (d.video || width <= 0 || height <= 0) return 0;  // one display at a time
    d.video = p::start_sdl_video();
    if (!d.video) return 0;
    d.width = width;
    d.height = height;
    d.fullscreen = fullscreen != 0;

    // A window without a title shows the program's name in the task bar and the window list.
    const char* shown_title = title != nullptr && title[0] != '\0' ? title : p::sdl_program_name();
    const Uint32 flags =
        SDL_WINDOW_SHOWN | (d.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE);
    d.window = SDL_CreateWindow(shown_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                width, height, flags);
    if (d.window == nullptr) return 0;
    p::give_sdl_window_icon(d.window);
    d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (d.renderer == nullptr) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    if (d.renderer == nullptr || !make_texture(d)) return 0;
    if (d.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    SDL_RaiseWindow(d.window);
    // Until the window manager says otherwise: the window was just raised with the focus.
    d.active = true;
    return 1;
}

void vostik_present(const std::uint32_t* frame) {
    SdlDisplay& d = display();
    // Full-screen and inactive: the frame is dropped.
    if (d.texture != nullptr && (d.active || !d.fullscreen)) {
        SDL_UpdateTexture(d.texture, nullptr, frame, d.width * 4);  // the one copy of the frame
        draw(d);
        ++d.shown;
    }
    // Shown or dropped, every frame takes its frame time: a pass that shows nothing must not spin.
    pacing().pacer->pace();
}

void vostik_close() {
    SdlDisplay& d = display();
    if (d.texture != nullptr) SDL_DestroyTexture(d.texture);
    if (d.renderer != nullptr) SDL_DestroyRenderer(d.renderer);
    if (d.window != nullptr) SDL_DestroyWindow(d.window);
    if (d.video) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_EnableScreenSaver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    d = SdlDisplay{};
}

namespace platform {

void sdl_display_handle_event(const SDL_Event& event) {
    SdlDisplay& d = display();
    if (d.window == nullptr) return;
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        // The device's textures are gone; the next present fills the new one.
        if (!make_texture(d)) d.texture = nullptr;
        return;
    }
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(d.window)) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            d.active = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            d.active = false;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (d.texture != nullptr && d.shown > 0) draw(d);
            break;
        default:
            break;
    }
}

void set_sdl_display_pacing(FrameClock* clock, std::chrono::steady_clock::duration minimum) {
    Pacing& pace = pacing();
    pace.clock = clock != nullptr ? clock : &pace.steady;
    pace.minimum = minimum;
    pace.pacer.emplace(*pace.clock, pace.minimum);
}

SDL_Window* sdl_display_window() {
    return display().window;
}

SdlDisplayState sdl_display_state() {
    const SdlDisplay& d = display();
    return SdlDisplayState{d.texture != nullptr, d.fullscreen, d.active, d.shown};
}

}  // namespace platform
}  // namespace tessora
