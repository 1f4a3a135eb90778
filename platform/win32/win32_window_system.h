// The real window system over Win32 and DirectDraw; the Windows entry point
// (platform/win32/win32_main.cpp) creates and installs one.
//
// A thin adapter: every operation is the Win32 call of the same name, with the handles passed
// through as they are (a WindowHandle is the HWND's value, a ModuleHandle or LibraryHandle the
// HMODULE's). What the adapter adds:
// - Window procedures. The portable procedure has its own signature, so each class is registered
//   with one Win32 procedure of this file that finds the portable procedure by the class's atom
//   and forwards the message unchanged; messages of windows of other classes go to
//   DefWindowProcA.
// - The display system. load_library is LoadLibraryA; find_function knows only "DirectDrawCreate"
//   (the one entry point the program uses) and returns a function that calls the DLL's
//   DirectDrawCreate and wraps the IDirectDraw it gives in a Win32DisplayDevice
//   (win32_display_device.h).
// - The display stays on: while a display device exists, SetThreadExecutionState keeps the system
//   from turning the display off or sleeping when idle (since Windows Vista the window
//   procedure's refusal of the screen saver's system commands does not cover that).
// - The program's identity (win32_program_identity.h): every class gets the program's icon, and a
//   top-level window created without a title gets the program's name as caption.
// - Events. pump_events takes every message waiting for this thread and dispatches it; a WM_QUIT
//   taken there is remembered (quit_posted) and not acted on.
// - Pacing. pace_frame keeps the passes at least 1/60 s apart on the steady clock (pacing/frame_pacer.h),
//   sleeping on a high-resolution timer (win32_frame_clock.h). After a pass whose full-screen flip
//   succeeded it keeps only after_flip_minimum of the display's refresh rate: the flip chain
//   already waited for the display, and waiting twice would halve the rate on a display faster
//   than 60 Hz.
//
// Limitations: one installed object per process (the forwarding procedure reaches it through a
// pointer of this file); one display device at a time; single-threaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/window_system.h"
#include "platform/pacing/frame_pacer.h"
#include "platform/win32/win32_frame_clock.h"

namespace tessora::platform {

class Win32DisplayDevice;

class Win32WindowSystem final : public WindowSystem {
  public:
    Win32WindowSystem();
    ~Win32WindowSystem() override;
    Win32WindowSystem(const Win32WindowSystem&) = delete;
    Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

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
    void pump_events() override;
    void pace_frame() override;

    // Used by the forwarding window procedure and the display device.
    WindowProcedure procedure_of_class(std::uint16_t atom) const;
    Result create_device(const void* driver_id, DisplayDevice** device, void* outer);
    void drop_device();

  private:
    struct Class {
        std::uint16_t atom = 0;
        std::string name;
        WindowProcedure procedure = nullptr;
    };

    using CreateFunction = long(__stdcall*)(void* guid, void** direct_draw, void* outer);

    std::vector<Class> classes_;
    CreateFunction direct_draw_create_ = nullptr;  // found in the loaded ddraw.dll
    std::unique_ptr<Win32DisplayDevice> device_;
    bool quit_posted_ = false;
    Win32FrameClock clock_;
    FramePacer pacer_{clock_, std::chrono::ceil<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(1.0 / 60))};  // 1/60 s apart
};

}  // namespace tessora::platform
