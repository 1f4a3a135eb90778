// The window system as one abstract interface, and the process-wide pointer to the one in use;
// vostik calls it, backends implement it.
//
// Who owns what: the program (the driver's entry point, or a test) creates a backend object,
// installs it with install_window_system() before the display library is opened, and keeps it alive
// until after vostik_close(); then it uninstalls it (install_window_system(nullptr)) and destroys
// it. The display library never owns the installed object. vostik_open() takes the pointer that is
// installed when it runs and keeps using that one until vostik_close().
//
// Threading: single-threaded. Window procedures run only inside calls of this interface or of the
// display objects (display/display_device.h); there is no message loop.
//
// Backends: platform/win32/win32_window_system.h (Windows), and
// tests/support/scripted_window_system.h (the tests of display/, on every system). Built only where
// this display is: for Windows, and for those tests. The SDL and web displays are written directly
// on their platforms and use none of this.
#pragma once

#include "display/display_device.h"
#include "display/window_system_types.h"

namespace tessora::platform {

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // --- program module ---
    // The module `name` (null: the program itself).
    virtual ModuleHandle module_handle(const char* name) = 0;

    // --- the display system, reached at run time ---
    // Loads the display system's library by name; none when it cannot be loaded. It stays loaded
    // until the backend is destroyed.
    virtual LibraryHandle load_library(const char* name) = 0;
    // The library's entry point called `name`; null when it has none.
    virtual DisplayCreateFunction find_function(LibraryHandle library, const char* name) = 0;

    // --- window classes and windows ---
    // Grows a client rectangle to the outer rectangle of a window of `style`.
    virtual bool adjust_window_rect(Rect* rect, std::uint32_t style, bool has_menu) = 0;
    // A standard cursor (instance none, kCursorArrow).
    virtual CursorHandle load_cursor(ModuleHandle instance, std::uint32_t cursor_id) = 0;
    // Registers a class (its name is copied); returns a non-zero class identifier, 0 on failure.
    virtual std::uint16_t register_class(const WindowClass& window_class) = 0;
    virtual bool unregister_class(const char* class_name, ModuleHandle instance) = 0;
    // Creates a window of a registered class; x, y, width, height give its outer rectangle on the
    // screen. Messages of the new window may reach the class's procedure before this returns.
    virtual WindowHandle create_window(std::uint32_t ex_style, const char* class_name,
                                       const char* title, std::uint32_t style, std::int32_t x,
                                       std::int32_t y, std::int32_t width, std::int32_t height,
                                       WindowHandle parent, ModuleHandle instance,
                                       void* creation_data) = 0;
    // Brings `window` to the front and gives it the input focus (activation messages may follow).
    virtual bool set_foreground_window(WindowHandle window) = 0;
    virtual bool destroy_window(WindowHandle window) = 0;
    // Default handling of a message the window procedure does not handle itself.
    virtual LResult default_window_procedure(WindowHandle window, std::uint32_t message,
                                             WParam wparam, LParam lparam) = 0;
    // Posts the request to end the program with `exit_code` (nothing in this program reads it).
    virtual void post_quit_message(std::int32_t exit_code) = 0;
    // Client coordinates of `window` to screen coordinates, in place.
    virtual bool client_to_screen(WindowHandle window, Point* point) = 0;
    // The client area of `window`: 0, 0, width, height.
    virtual bool get_client_rect(WindowHandle window, Rect* rect) = 0;
    // Shows (true) or hides (false) the mouse pointer. Calls are counted: the pointer is shown
    // while the count is 0 or above. Returns the new count.
    virtual std::int32_t show_cursor(bool show) = 0;

    // --- pacing ---
    // Called by the display library once per frame, at the end of vostik_present, whether the
    // frame was shown or dropped (or there is no display): returns no sooner than one frame time
    // (1/60 s) after the previous call returned. See platform/pacing/frame_pacer.h.
    virtual void pace_frame() = 0;

    // --- events ---
    // Takes the window system's pending events and delivers them to the window procedures
    // (activation, close requests, repaints). Called by the program where it polls the keyboard
    // once per frame.
    virtual void pump_events() = 0;
};

// Installs the window system the display library uses (null: none). Not owned.
void install_window_system(WindowSystem* system);
// The installed window system, or null.
WindowSystem* installed_window_system();

}  // namespace tessora::platform
