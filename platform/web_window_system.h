// The page's window system and display device (the stage canvas); the page's entry point creates and installs one.
//
// How the operations are met in a browser:
// - The display system's library ("ddraw.dll", entry point "DirectDrawCreate") is the page's stage:
//   a canvas of the frame's size, shown over the whole window (full-screen when the launcher's
//   click obtained it), scaled with its aspect kept, letterboxed in black, without smoothing.
// - One window at a time: creating it shows the stage and hides the pointer over it; destroying
//   it hides the stage and leaves full-screen. Its client area is the frame's size at (0, 0).
// - set_display_mode accepts 32 bits at any size (the canvas takes the frame as it is); other
//   depths are refused, so the display opens at 32 bits.
// - Surfaces: the primary (alone, or heading a flip chain with one back buffer) stands for the
//   canvas; back buffers and off-screen surfaces are memory of the module that lock hands out.
//   flip and blit draw the back buffer (or the source) onto the canvas and then wait until the
//   next pass is due: 60 passes per second whatever the display's refresh rate (web_page.h).
// - Nothing is ever lost; the page delivers no window messages (its events reach the key state
//   directly), so pump_events has nothing to do.
// - Pacing: every pass presents, and presenting already waits for the next pass (above), so
//   pace_frame has nothing to add.
//
// Limitations: one device at a time; single-threaded; no palettes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace tessora::platform {

class WebDisplayDevice;

class WebWindowSystem final : public WindowSystem {
  public:
    WebWindowSystem();
    ~WebWindowSystem() override;
    WebWindowSystem(const WebWindowSystem&) = delete;
    WebWindowSystem& operator=(const WebWindowSystem&) = delete;

    bool quit_posted() const { return quit_posted_; }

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
    void pump_events() override {}
    void pace_frame() override {}

    // Used by the display device's entry point.
    Result create_device(const void* driver_id, DisplayDevice** device, void* outer);
    void drop_device();

  private:
    std::vector<std::string> classes_;  // registered class names
    bool library_loaded_ = false;
    WindowHandle window_ = WindowHandle::none;  // the stage's window, if any
    std::int32_t window_width_ = 0;             // its client area, pixels
    std::int32_t window_height_ = 0;
    std::uintptr_t next_window_ = 1;  // handles are not reused
    std::int32_t cursor_count_ = 0;
    bool quit_posted_ = false;
    std::unique_ptr<WebDisplayDevice> device_;
};

}  // namespace tessora::platform
