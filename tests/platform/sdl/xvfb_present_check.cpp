// Real-window check of vostik over SDL2, run by run_xvfb_check.sh under Xvfb: opens a mode,
// presents a pattern, screenshots the root window and compares.
//
// Usage: sdl_display_xvfb_check fullscreen|windowed SCREENSHOT_PATH
// Exit code 0 when every screen pixel matches the pattern exactly (and the letterbox is black), 1
// otherwise. Needs ImageMagick's `import` and an X server with a window manager.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "port/vostik.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_letterbox.h"

namespace {

using namespace tessora;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSettleFrames = 60;  // presents before each screenshot
// Seconds to wait for the window manager (placing the window, moving the focus) before calling it
// hung; a loaded machine takes many times longer than an idle one.
constexpr double kHangSeconds = 120.0;

std::uint32_t pattern(int x, int y) {
    const auto ux = static_cast<std::uint32_t>(x);
    const auto uy = static_cast<std::uint32_t>(y);
    // Every channel varies on its own; the top byte is noise that must never show.
    return ((ux * 13 + uy * 7) & 0xFF) << 24 | ((ux + uy * 3) & 0xFF) << 16 |
           ((ux ^ uy) & 0xFF) << 8 | ((ux * 5 + uy * 11) & 0xFF);
}

// True when the screen colour is the frame pixel's.
bool matches(const std::uint8_t* rgb, std::uint32_t v) {
    return rgb[0] == ((v >> 16) & 0xFF) && rgb[1] == ((v >> 8) & 0xFF) && rgb[2] == (v & 0xFF);
}

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes per pixel, row-major
    const std::uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
};

bool take_screenshot(const std::string& path, int width, int height, Screenshot* shot) {
    const std::string command = "import -window root -depth 8 rgb:'" + path + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "screenshot failed: %s\n", command.c_str());
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    shot->rgb.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    shot->width = width;
    shot->height = height;
    if (shot->rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        std::fprintf(stderr, "screenshot has %zu bytes, want %dx%dx3\n", shot->rgb.size(), width,
                     height);
        return false;
    }
    return true;
}

// Windowed: the client area shows the frame one to one.
int check_windowed(const Screenshot& shot, const std::vector<std::uint32_t>& frame, int origin_x,
                   int origin_y) {
    int bad = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int sx = origin_x + x;
            const int sy = origin_y + y;
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height ||
                !matches(shot.at(sx, sy), frame[static_cast<std::size_t>(y) * kWidth + x])) {
                if (bad++ < 5) std::fprintf(stderr, "client pixel %d,%d differs\n", x, y);
            }
        }
    }
    return bad;
}

// Full-screen: the frame scaled to fit with its aspect kept, nearest-neighbour, black bars around
// it.
int check_fullscreen(const Screenshot& shot, const std::vector<std::uint32_t>& frame) {
    const platform::PictureArea fit =
        platform::letterbox_rect(shot.width, shot.height, kWidth, kHeight);
    const int fit_width = fit.right - fit.left;
    const int fit_height = fit.bottom - fit.top;
    int bad = 0;
    for (int sy = 0; sy < shot.height; ++sy) {
        for (int sx = 0; sx < shot.width; ++sx) {
            const std::uint8_t* rgb = shot.at(sx, sy);
            const bool inside =
                sx >= fit.left && sx < fit.right && sy >= fit.top && sy < fit.bottom;
            const bool near_edge =
                sx >= fit.left - 1 && sx <= fit.right && sy >= fit.top - 1 && sy <= fit.bottom;
            if (!inside) {
                if (!near_edge && (rgb[0] | rgb[1] | rgb[2]) != 0) {
                    if (bad++ < 5)
                        std::fprintf(stderr, "letterbox pixel %d,%d is not black\n", sx, sy);
                }
                continue;
            }
            // The frame pixel this screen pixel samples, give or take one for the scaler's
            // rounding.
            const int fx =
                static_cast<int>((2LL * (sx - fit.left) + 1) * kWidth / (2LL * fit_width));
            const int fy =
                static_cast<int>((2LL * (sy - fit.top) + 1) * kHeight / (2LL * fit_height));
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int x = std::clamp(fx + dx, 0, kWidth - 1);
                    const int y = std::clamp(fy + dy, 0, kHeight - 1);
                    found = matches(rgb, frame[static_cast<std::size_t>(y) * kWidth + x]);
                }
            }
            if (!found && bad++ < 5)
                std::fprintf(stderr, "screen pixel %d,%d (frame %d,%d) differs\n", sx, sy, fx, fy);
        }
    }
    return bad;
}

// Hands SDL's pending events to the display, as the desktop does where the driver polls the keys.
void pump_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) platform::sdl_display_handle_event(event);
}

// Presents and pumps until `done` holds, for at most `seconds`; true if it came to hold. (While a
// full-screen display is inactive a present drops the frame, so the loop also sleeps a little to
// let the window manager act.)
template <typename Done>
bool present_until(const std::vector<std::uint32_t>& frame, double seconds, Done done) {
    const Uint64 end =
        SDL_GetPerformanceCounter() + static_cast<Uint64>(seconds * SDL_GetPerformanceFrequency());
    while (SDL_GetPerformanceCounter() < end) {
        vostik_present(frame.data());
        pump_events();
        if (done()) return true;
        SDL_Delay(1);
    }
    return false;
}

// A render device reset takes the texture away; the display makes a new one and goes on showing.
bool check_reset(const std::vector<std::uint32_t>& frame) {
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
    pump_events();
    const std::uint64_t before = platform::sdl_display_state().shown;
    vostik_present(frame.data());
    if (platform::sdl_display_state().shown != before + 1) {
        std::fprintf(stderr, "no frame shown after a device reset\n");
        return false;
    }
    return true;
}

// Focus moves to another window (the display goes inactive) and back (active again), seen while
// events are pumped.
bool check_activation(const std::vector<std::uint32_t>& frame) {
    SDL_Window* other = SDL_CreateWindow("other", 1100, 700, 100, 50, SDL_WINDOW_SHOWN);
    if (other == nullptr) return false;
    SDL_RaiseWindow(other);
    const bool lost =
        present_until(frame, kHangSeconds, [] { return !platform::sdl_display_state().active; });
    SDL_DestroyWindow(other);
    SDL_RaiseWindow(platform::sdl_display_window());
    const bool regained =
        present_until(frame, kHangSeconds, [] { return platform::sdl_display_state().active; });
    if (!lost) std::fprintf(stderr, "no deactivation when another window took the focus\n");
    if (!regained) std::fprintf(stderr, "no activation when the window came back to the front\n");
    return lost && regained;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s fullscreen|windowed SCREENSHOT_PATH\n", argv[0]);
        return 2;
    }
    const bool fullscreen = std::strcmp(argv[1], "fullscreen") == 0;
    const std::string shot_path = argv[2];

    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            frame[static_cast<std::size_t>(y) * kWidth + x] = pattern(x, y);
    }

    int status = 0;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s: %s\n", argv[1], what);
        status = 1;
    };
    if (vostik_open("", kWidth, kHeight, fullscreen ? 1 : 0) != 1) {
        fail("vostik_open failed");
    } else {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || std::strcmp(driver, "x11") != 0)
            fail("SDL video driver is not x11");

        present_until(frame, 0.2, [] { return false; });
        if (!check_reset(frame)) fail("the display does not survive a device reset");
        if (!check_activation(frame)) fail("activation changes do not reach the display");

        // Presents are paced to 60 per second at most: a busy machine only makes them slower.
        const Uint64 start = SDL_GetPerformanceCounter();
        for (int i = 0; i < kSettleFrames; ++i) {
            vostik_present(frame.data());
            pump_events();
        }
        const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                               static_cast<double>(SDL_GetPerformanceFrequency());
        if (seconds < (kSettleFrames - 1) / 60.0) fail("presents ran faster than 60 per second");
        if (!platform::sdl_display_state().active) fail("the display became inactive");

        // The window manager places the window in its own time: present and look again until
        // the screen shows the pattern, or give up after kHangSeconds.
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(0, &desktop);
        const Uint64 give_up = SDL_GetPerformanceCounter() +
                               static_cast<Uint64>(kHangSeconds * SDL_GetPerformanceFrequency());
        Screenshot shot;
        int origin_x = 0;
        int origin_y = 0;
        int bad = -1;
        int shots = 0;
        while (bad != 0 && SDL_GetPerformanceCounter() < give_up) {
            if (shots > 0) present_until(frame, 0.2, [] { return false; });
            SDL_GetWindowPosition(platform::sdl_display_window(), &origin_x, &origin_y);
            if (!take_screenshot(shot_path, desktop.w, desktop.h, &shot)) break;
            ++shots;
            bad = fullscreen ? check_fullscreen(shot, frame)
                             : check_windowed(shot, frame, origin_x, origin_y);
        }
        if (shots == 0) {
            fail("no screenshot");
        } else {
            SDL_RendererInfo info{};
            SDL_Renderer* renderer = SDL_GetRenderer(platform::sdl_display_window());
            if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0)
                info.name = "none";
            std::printf(
                "%s: driver %s, renderer %s, %d frames in %.3f s, screen %dx%d, client at %d,%d, "
                "%d screenshots, %d pixels differ\n",
                argv[1], driver ? driver : "none", info.name, kSettleFrames, seconds, shot.width,
                shot.height, origin_x, origin_y, shots, bad);
            if (bad != 0) fail("the screen does not show the pattern");
        }
    }
    vostik_close();
    return status;
}
