// The Win32 backend's window side: module and DirectDraw loading, classes and windows, pointer,
// message pumping.
#include "platform/win32/win32_window_system.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/win32_display_device.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_program_identity.h"

namespace tessora::platform {

namespace {

// The installed window system, for the forwarding procedure and the create function.
Win32WindowSystem* g_system = nullptr;

// find_function compares this with case and also requires it to be exported by the library.
constexpr const char* kCreateFunctionName = "DirectDrawCreate";

// Runs for every window of a class made by register_class, including inside calls such as
// CreateWindowExA and DestroyWindow. With no window system installed, or an atom that is not
// recorded, the message gets Windows' default handling.
LRESULT CALLBACK forward_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto atom = static_cast<std::uint16_t>(GetClassLongPtrA(window, GCW_ATOM));
    const WindowProcedure procedure =
        g_system != nullptr ? g_system->procedure_of_class(atom) : nullptr;
    if (procedure == nullptr) return DefWindowProcA(window, message, wparam, lparam);
    return procedure(to_window_handle(window), message, wparam, lparam);
}

// A plain function pointer carries no object, so the call finds its way back to the window system
// through g_system.
Result create_direct_draw(const void* driver_id, DisplayDevice** device, void* outer) {
    if (g_system == nullptr) return kErrorFailed;
    return g_system->create_device(driver_id, device, outer);
}

}  // namespace

Win32WindowSystem::Win32WindowSystem() {
    g_system = this;
}

// The device goes while g_system still points here, so window messages sent during its release
// still reach their procedures.
Win32WindowSystem::~Win32WindowSystem() {
    device_.reset();
    // A window system constructed later has taken over the pointer and keeps it.
    if (g_system == this) g_system = nullptr;
}

// A null name gives the module of the running executable.
ModuleHandle Win32WindowSystem::module_handle(const char* name) {
    return to_module_handle(GetModuleHandleA(name));
}

// A failed load gives zero, which is LibraryHandle::none and which find_function turns down.
LibraryHandle Win32WindowSystem::load_library(const char* name) {
    return static_cast<LibraryHandle>(reinterpret_cast<std::uintptr_t>(LoadLibraryA(name)));
}

// The caller gets create_direct_draw, not the library's address. That address is stored for
// create_device, so this must succeed before a device can be created.
DisplayCreateFunction Win32WindowSystem::find_function(LibraryHandle library, const char* name) {
    if (library == LibraryHandle::none || name == nullptr ||
        std::strcmp(name, kCreateFunctionName) != 0) {
        return nullptr;
    }
    const FARPROC found = GetProcAddress(to_hmodule(library), name);
    if (found == nullptr) return nullptr;
    direct_draw_create_ = reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(found));
    return &create_direct_draw;
}

// Writes *device only on success. The pointer is borrowed: device_ owns the object, and it dies
// with drop_device or the window system.
Result Win32WindowSystem::create_device(const void* driver_id, DisplayDevice** device,
                                        void* outer) {
    if (direct_draw_create_ == nullptr || device_ != nullptr) return kErrorFailed;
    void* direct_draw = nullptr;
    const Result result =
        static_cast<Result>(direct_draw_create_(const_cast<void*>(driver_id), &direct_draw, outer));
    if (failed(result)) return result;
    // A success code without an object counts as a failure, so that no device is built around
    // null.
    if (direct_draw == nullptr) return kErrorFailed;
    device_ = std::make_unique<Win32DisplayDevice>(*this, static_cast<IDirectDraw*>(direct_draw));
    *device = device_.get();
    // The window procedure refuses the screen saver's and the monitor power-down's system
    // commands, but since Windows Vista an idle display turns off without sending either: ask
    // the system to keep it on for as long as the display is open.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    return result;
}

// Pointers handed out by create_device dangle after this. A new device can then be created without
// another find_function, as the DLL's function stays stored.
void Win32WindowSystem::drop_device() {
    device_.reset();
    SetThreadExecutionState(ES_CONTINUOUS);  // the system's own idle rules again
}

// Turns a wanted client area into the window rectangle around it, in place. On failure *rect is
// left as it was.
bool Win32WindowSystem::adjust_window_rect(Rect* rect, std::uint32_t style, bool has_menu) {
    RECT r = to_rect(*rect);
    if (!AdjustWindowRect(&r, style, has_menu ? TRUE : FALSE)) return false;
    *rect = from_rect(r);
    return true;
}

// The number travels in the name argument as a resource identifier. With ModuleHandle::none it
// picks one of the system's cursors, such as kCursorArrow.
CursorHandle Win32WindowSystem::load_cursor(ModuleHandle instance, std::uint32_t cursor_id) {
    const HCURSOR cursor = LoadCursorA(to_hmodule(instance), MAKEINTRESOURCEA(cursor_id));
    return static_cast<CursorHandle>(reinterpret_cast<std::uintptr_t>(cursor));
}

std::uint16_t Win32WindowSystem::register_class(const WindowClass& window_class) {
    if (window_class.class_name == nullptr || window_class.procedure == nullptr) return 0;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = window_class.style;
    // Windows gets the same procedure for each class. The portable one is kept in classes_, found
    // by atom.
    wc.lpfnWndProc = &forward_message;
    wc.cbClsExtra = window_class.class_extra;
    wc.cbWndExtra = window_class.window_extra;
    wc.hInstance = to_hmodule(window_class.instance);
    wc.hCursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(window_class.cursor));
    wc.lpszClassName = window_class.class_name;
    // The program's icon, for the title bar, the task bar and the window switcher.
    wc.hIcon = win32_program_icon(false);
    wc.hIconSm = win32_program_icon(true);
    const ATOM atom = RegisterClassExA(&wc);
    // Recorded only once Windows accepts the class, and before any window of it can exist, so even
    // the messages sent during window creation find their procedure. The name is copied into a
    // std::string.
    if (atom != 0) classes_.push_back(Class{atom, window_class.class_name, window_class.procedure});
    return atom;
}

bool Win32WindowSystem::unregister_class(const char* class_name, ModuleHandle instance) {
    // Windows refuses while windows of the class exist. The entry then stays, and their messages
    // are still forwarded.
    if (!UnregisterClassA(class_name, to_hmodule(instance))) return false;
    for (auto it = classes_.begin(); it != classes_.end(); ++it) {
        // The null test comes first because comparing a std::string with a null pointer is
        // undefined.
        if (class_name != nullptr && it->name == class_name) {
            classes_.erase(it);
            break;
        }
    }
    return true;
}

WindowProcedure Win32WindowSystem::procedure_of_class(std::uint16_t atom) const {
    for (const Class& c : classes_) {
        if (c.atom == atom) return c.procedure;
    }
    return nullptr;
}

// The window procedure is already called inside CreateWindowExA, before the caller has the handle.
// A child window keeps its title as given, even null.
WindowHandle Win32WindowSystem::create_window(std::uint32_t ex_style, const char* class_name,
                                              const char* title, std::uint32_t style,
                                              std::int32_t x, std::int32_t y, std::int32_t width,
                                              std::int32_t height, WindowHandle parent,
                                              ModuleHandle instance, void* creation_data) {
    // A top-level window without a title is captioned with the program's name.
    const char* caption = parent == WindowHandle::none ? win32_window_caption(title) : title;
    return to_window_handle(CreateWindowExA(ex_style, class_name, caption, style, x, y, width,
                                            height, to_hwnd(parent), nullptr, to_hmodule(instance),
                                            creation_data));
}

// False is an ordinary outcome: Windows restricts which programs may take the foreground.
bool Win32WindowSystem::set_foreground_window(WindowHandle window) {
    return SetForegroundWindow(to_hwnd(window)) != FALSE;
}

bool Win32WindowSystem::destroy_window(WindowHandle window) {
    return DestroyWindow(to_hwnd(window)) != FALSE;
}

LResult Win32WindowSystem::default_window_procedure(WindowHandle window, std::uint32_t message,
                                                    WParam wparam, LParam lparam) {
    return DefWindowProcA(to_hwnd(window), message, wparam, lparam);
}

// Does not end anything by itself: it leads to a WM_QUIT, which pump_events records in
// quit_posted_.
void Win32WindowSystem::post_quit_message(std::int32_t exit_code) {
    PostQuitMessage(exit_code);
}

bool Win32WindowSystem::client_to_screen(WindowHandle window, Point* point) {
    POINT p{point->x, point->y};
    if (!ClientToScreen(to_hwnd(window), &p)) return false;
    *point = Point{p.x, p.y};
    return true;
}

// The client area's origin is 0,0, so right and bottom are its width and height. client_to_screen
// gives its place on the screen.
bool Win32WindowSystem::get_client_rect(WindowHandle window, Rect* rect) {
    RECT r{};
    if (!GetClientRect(to_hwnd(window), &r)) return false;
    *rect = from_rect(r);
    return true;
}

// Windows keeps a counter and shows the cursor while it is zero or more. From 0, two hides give
// -2, and two shows are needed to see it again. Returns the new count.
std::int32_t Win32WindowSystem::show_cursor(bool show) {
    return ShowCursor(show ? TRUE : FALSE);
}

void Win32WindowSystem::pace_frame() {
    // The null test guards the passes before a device is created and after drop_device.
    if (device_ != nullptr && device_->take_flipped()) {
        pacer_.pace(after_flip_minimum(device_->refresh_hz()));
    } else {
        pacer_.pace();
    }
}

void Win32WindowSystem::pump_events() {
    MSG message;
    // Never blocks: the loop ends when the queue is empty. The null window takes in messages of
    // all the thread's windows and those posted to the thread itself, such as WM_QUIT.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit_posted_ = true;
            continue;
        }
        // Posts a character message for a key press, which a later turn of this loop picks up.
        TranslateMessage(&message);
        // Calls forward_message for the program's own classes, so their procedures run inside
        // pump_events.
        DispatchMessageA(&message);
    }
}

}  // namespace tessora::platform
