// The real window system and display device over SDL2; the program's entry point creates and installs one.
//
// How the operations are met:
// - The display system's library ("ddraw.dll", entry point "DirectDrawCreate") is SDL's video subsystem.
//   It "cannot be loaded" when there is no display at all: neither DISPLAY nor WAYLAND_DISPLAY is set,
//   SDL's video cannot start, or SDL picks its "offscreen" or "dummy" driver.
// - Windows are sized by their client area; the window manager adds its frame outside, so
//   adjust_window_rect leaves rectangles as they are. A pop-up window (kStylePopup) is the full-screen
//   window: borderless, covering the desktop (SDL_WINDOW_FULLSCREEN_DESKTOP). Other windows are normal
//   resizable windows.
// - There is no real display-mode switch. set_display_mode accepts options.offered_depths at any size
//   and only decides the surfaces' format: 32 bits -> XRGB8888 (the top byte is ignored), 24 -> 3 bytes
//   blue, green, red, 16 -> 5-6-5, 15 -> 5-5-5, each a 16-bit little-endian word. The windowed surfaces
//   take the desktop's depth (or options.windowed_depth).
// - set_cooperative_level creates the renderer for the window. A surface with memory is a streaming
//   texture; lock hands out the texture's memory and pitch. Only back buffers and off-screen surfaces
//   can be locked; the primary is the screen itself.
// - flip shows the back buffer scaled to fit the window with its aspect kept, letterboxed in black,
//   nearest-neighbour; blit shows the source area stretched onto the destination rectangle. Both present
//   with vsync. pace_frame, which the display library calls once per frame whether it showed the
//   frame or not, waits until at least options.minimum_frame_seconds (1/60 s) have passed since it
//   last returned, so the frame rate is the same on a 144 Hz monitor, under Xvfb, and while
//   nothing is shown (frame_pacer.h).
// - Events: focus gained/lost -> kMessageActivateApp 1/0, window close -> kMessageClose, exposure ->
//   kMessagePaint, renderer or device reset -> every surface lost. They are delivered to the window
//   procedure during pump_events (repaints only there), and, without repaints, during create_window,
//   set_foreground_window, destroy_window, set_cooperative_level, flip and blit. A delivery never nests
//   inside another. The screen saver is kept off; the window does not minimise when it loses the focus;
//   SDL installs no signal handlers (Ctrl+C ends the program as usual).
//
// Limitations: one device at a time; single-threaded; no palettes (8-bit desktops fail); the frame
// pacing sleeps on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_pacer.h"
#include "platform/icon_image.h"
#include "platform/window_system.h"

union SDL_Event;
struct SDL_Window;

namespace tessora::platform {

class SdlDisplayDevice;

struct SdlOptions {
    std::vector<std::uint32_t> offered_depths{32, 24, 16, 15};  // depths set_display_mode accepts
    std::uint32_t windowed_depth =
        0;              // windowed surfaces: 0 = the desktop's, else 32, 24, 16 or 15
    bool vsync = true;  // present in step with the display's refresh
    double minimum_frame_seconds =
        1.0 / 60;  // least time between two frames' pace_frame returning; 0: no pacing
    FrameClock* clock =
        nullptr;  // what pacing reads and sleeps on (borrowed); null: the steady clock
    // The program's name for the window manager and task bars (the X11 and Wayland window class,
    // and the title of a window created without one); null: SDL's defaults. Borrowed.
    const char* program_name = nullptr;
    IconImage icon;  // given to every window made, the dialogs' included; none by default
};

// Gives `window` the icon, when there is one.
void set_sdl_window_icon(SDL_Window* window, const IconImage& icon);

// Sees every SDL event the backend takes from the queue, before the backend handles it (for example the
// keyboard poll). `context` is what was given with the listener.
using SdlEventListener = void (*)(const SDL_Event& event, void* context);

// Sets the SDL hints the program runs with: no signal handlers (Ctrl+C ends the program), no minimising on
// focus loss, no screen saver, nearest-neighbour scaling. Must come before the first SDL_Init* of the
// process; every platform file that starts an SDL subsystem calls it first (load_library does).
void set_sdl_process_hints();

class SdlWindowSystem final : public WindowSystem {
  public:
    explicit SdlWindowSystem(SdlOptions options = {});
    ~SdlWindowSystem() override;
    SdlWindowSystem(const SdlWindowSystem&) = delete;
    SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

    // One listener at a time; null removes it.
    void set_event_listener(SdlEventListener listener, void* context);
    // SDL's video driver once the display system is loaded ("x11", "wayland", ...), else null.
    const char* video_driver() const;
    bool quit_posted() const { return quit_posted_; }
    std::int32_t quit_code() const { return quit_code_; }
    const SdlOptions& options() const { return options_; }

    // WindowSystem
    ModuleHandle module_handle(const char* name) override;
    LibraryHandle load_library(const char* name) override;
    DisplayCreateFunction find_function(LibraryHandle library, const char* name) override;
    bool adjust_window_rect(Rect* rect, std::uint32_t style, bool has_menu) override;
    CursorHandle load_cursor(ModuleHandle instance, std::uint32_t cursor_id) override;
    std::uint16_t register_class(const WindowClass& window_class) override;
    bool unregister_class(const char* class_name, ModuleHandle instance) override;
    WindowHandle create_window(std::uint32_t ex_style, const char* class_name, const char* title,
                               std::uint32_t style, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height, WindowHandle parent,
                               ModuleHandle instance, void* creation_data) override;
    bool set_foreground_window(WindowHandle window) override;
    bool destroy_window(WindowHandle window) override;
    LResult default_window_procedure(WindowHandle window, std::uint32_t message, WParam wparam,
                                     LParam lparam) override;
    void post_quit_message(std::int32_t exit_code) override;
    bool client_to_screen(WindowHandle window, Point* point) override;
    bool get_client_rect(WindowHandle window, Rect* rect) override;
    std::int32_t show_cursor(bool show) override;
    void pump_events() override;
    void pace_frame() override;

    // Used by the display device.
    Result create_device(const void* driver_id, DisplayDevice** device, void* outer);
    void drop_device();
    SDL_Window* sdl_window(WindowHandle window) const;
    // Takes the pending events and delivers them (repaints only if `repaint`); no-op while delivering.
    void dispatch_events(bool repaint);

  private:
    struct Class {
        std::string name;
        WindowClass window_class;
    };
    struct Window {
        SDL_Window* sdl = nullptr;  // null once destroyed
        std::uint32_t sdl_id = 0;
        std::string class_name;
        WindowProcedure procedure = nullptr;
    };

    WindowHandle find_by_sdl_id(std::uint32_t id) const;
    void deliver(WindowHandle window, std::uint32_t message, WParam wparam);
    void handle_window_event(std::uint32_t sdl_id, std::uint8_t event, bool repaint);

    SdlOptions options_;
    SteadyFrameClock steady_clock_;
    FramePacer pacer_;
    bool video_ = false;       // this object started SDL's video subsystem
    bool app_active_ = false;  // last activation delivered
    bool dispatching_ = false;
    std::int32_t cursor_count_ = 0;
    bool quit_posted_ = false;
    std::int32_t quit_code_ = 0;
    std::vector<Class> classes_;
    std::vector<Window> windows_;  // handle n is windows_[n - 1]
    std::unique_ptr<SdlDisplayDevice> device_;
    SdlEventListener listener_ = nullptr;
    void* listener_context_ = nullptr;
};

}  // namespace tessora::platform
