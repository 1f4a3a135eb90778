// Scripted window system and display device for tests: fails and delivers what the script says, and
// records every call in order.
//
// A test creates one ScriptedWindowSystem, fills in `script`, installs it (install_window_system)
// and drives the display library; afterwards it compares `calls` with the expected sequence and
// looks at the surface memory. The object owns every window, device, surface and clipper it hands
// out; released objects stay readable until the object is destroyed.
//
// Model of the screen: a desktop of script.desktop_width x desktop_height in script.desktop_format.
// Windows with kStyleOverlappedWindow get a frame of 4 pixels left, right and bottom and 23 on top;
// pop-ups have none. Surfaces have real memory (filled with kScriptedFill when made) whose rows are
// width x bytes-per-pixel + script.pitch_padding bytes apart; the windowed primary (the screen) has
// no memory, and blits into it are only recorded. flip() trades the memory of a chain's two
// buffers.
//
// Limitations: one device at a time; single-threaded; it allocates on every recorded call (tests
// only).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/window_system.h"
#include "platform/pacing/frame_pacer.h"

namespace tessora::platform {

class ScriptedDevice;

// A message the backend delivers to the newest window's procedure right after the first call whose
// record starts with `during` (e.g. "create_window", "primary.flip", "pump_events"). Each is
// delivered once.
struct ScriptedMessage {
    std::string during;
    std::uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    bool delivered = false;  // set by the backend
};

// Memory of one surface.
struct ScriptedBuffer {
    std::vector<std::uint8_t> bytes;  // pitch x height bytes
    std::int32_t pitch = 0;           // bytes from one row to the next
    std::uint32_t width = 0;          // pixels per row
    std::uint32_t height = 0;         // rows
    std::uint32_t bytes_per_pixel = 0;
    const std::uint8_t* row(std::uint32_t y) const { return bytes.data() + std::size_t{y} * pitch; }
};

// Byte that fills new surface memory, so that untouched bytes can be told from written ones.
inline constexpr std::uint8_t kScriptedFill = 0xCD;

class ScriptedWindowSystem final : public WindowSystem {
  public:
    struct Script {
        bool library_missing = false;               // load_library gives none
        bool function_missing = false;              // find_function gives null
        Result create_result = kOk;                 // result of the device's create function
        std::vector<std::uint32_t> refused_depths;  // set_display_mode refuses these bit depths
        Result cooperative_result = kOk;            // result of set_cooperative_level
        int failing_surface_creation = 0;  // the n-th create_surface fails (1 = first); 0: none
        Result attached_result = kOk;      // result of get_attached_surface
        Result lock_result = kOk;          // a failure here makes every lock fail with it
        PixelFormat desktop_format =
            pixel_format_for_depth(32);  // windowed primary and off-screen surfaces
        // Format of a flip chain per display-mode depth; depths not listed use
        // pixel_format_for_depth.
        std::vector<std::pair<std::uint32_t, PixelFormat>> mode_formats;
        std::int32_t desktop_width = 1024;
        std::int32_t desktop_height = 768;
        std::int32_t pitch_padding = 0;  // bytes after each row's pixels, >= 0
        LResult default_result = 0;      // what default_window_procedure returns
        std::vector<ScriptedMessage> messages;
    };

    ScriptedWindowSystem();
    ~ScriptedWindowSystem() override;
    ScriptedWindowSystem(const ScriptedWindowSystem&) = delete;
    ScriptedWindowSystem& operator=(const ScriptedWindowSystem&) = delete;

    Script script;
    bool recording = true;        // false: calls are not recorded (benchmarks)
    FramePacer* pacer = nullptr;  // run by pace_frame when set (a test's scripted clock); borrowed
    std::vector<std::string> calls;  // one record per call, in order

    // Every surface made so far loses its memory: is_lost reports it and lock fails until restore.
    void lose_surfaces();
    // The desktop changes its resolution or depth to `format`: surfaces made from now on have it,
    // and every surface made so far is out of date for good (restore and blit report
    // kErrorWrongMode); `lost`: they are also lost, as after a real mode change (else only the blit
    // tells).
    void change_desktop_mode(const PixelFormat& format, bool lost);
    // The memory the primary shows now (a flip chain's front buffer); null if there is none.
    const ScriptedBuffer* front_buffer() const;
    // The memory behind the newest back buffer or off-screen surface; null if there is none.
    const ScriptedBuffer* back_buffer() const;
    // The pointer's show count (0 at start; shown while >= 0).
    std::int32_t cursor_count() const { return cursor_count_; }
    bool quit_posted() const { return quit_posted_; }
    std::int32_t quit_code() const { return quit_code_; }
    // Outer rectangle of a window on the screen; an empty rectangle for an unknown handle.
    Rect window_rect(WindowHandle window) const;
    bool window_alive(WindowHandle window) const;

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
    // Records "pace_frame" (when not quiet), then runs `pacer` when one is set.
    void pace_frame() override;

    // Used by the scripted device: records `text`, then delivers the script's messages due after
    // it.
    void record(std::string text);
    // True when nothing is recorded and no message is scripted: per-frame calls then skip their
    // records.
    bool quiet() const { return !recording && script.messages.empty(); }
    Result create_device(const void* driver_id, DisplayDevice** device, void* outer);

  private:
    struct Window {
        std::string class_name;
        std::uint32_t style = 0;
        Rect outer;
        WindowProcedure procedure = nullptr;
        bool alive = false;
    };
    struct Class {
        std::string name;
        WindowClass window_class;
    };

    const Window* find_window(WindowHandle window) const;
    Rect frame_of(std::uint32_t style) const;

    std::vector<Class> classes_;
    std::vector<Window> windows_;  // handle n is windows_[n - 1]
    std::vector<std::unique_ptr<ScriptedDevice>> devices_;
    std::int32_t cursor_count_ = 0;
    bool quit_posted_ = false;
    std::int32_t quit_code_ = 0;
};

// "w<n>" for window handle n, "none" for none; used in records.
std::string scripted_window_name(WindowHandle window);

}  // namespace tessora::platform
