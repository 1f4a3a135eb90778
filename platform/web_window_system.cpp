// The page's window system: the stage's one window, the display system's entry point, the pointer.
#include "platform/web_window_system.h"

#include <cstring>
#include <strings.h>

#include "platform/web_display_device.h"
#include "platform/web_page.h"

namespace tessora::platform {

namespace {

// Matched without regard to case, unlike the function name below, which must match exactly.
constexpr const char* kLibraryName = "ddraw.dll";
constexpr const char* kCreateFunctionName = "DirectDrawCreate";
// A fixed token that find_function compares with; no library is really loaded.
constexpr LibraryHandle kDisplayLibrary = static_cast<LibraryHandle>(1);

// The window system whose load_library made the entry point available (one at a time).
WebWindowSystem* g_loader = nullptr;

// The entry point is a plain function with no object of its own, so it reaches the window system
// through g_loader. *device is cleared first, so a refused creation leaves null.
Result web_create(const void* driver_id, DisplayDevice** device, void* outer) {
    if (device == nullptr) return kErrorInvalidParams;
    *device = nullptr;
    if (g_loader == nullptr) return kErrorFailed;
    return g_loader->create_device(driver_id, device, outer);
}

}  // namespace

WebWindowSystem::WebWindowSystem() = default;

// Hides the stage if the window was never destroyed. g_loader is cleared only when it points here:
// web_create then fails instead of calling into a destroyed object, while a window system that
// loaded the library later keeps its place.
WebWindowSystem::~WebWindowSystem() {
    if (window_ != WindowHandle::none) tessora_page_hide_stage();
    if (g_loader == this) g_loader = nullptr;
}

// Only the null name, meaning the program itself, has a handle.
ModuleHandle WebWindowSystem::module_handle(const char* name) {
    return name == nullptr ? static_cast<ModuleHandle>(1) : ModuleHandle::none;
}

// The latest caller becomes the loader, so devices are created by the window system that last
// loaded the library.
LibraryHandle WebWindowSystem::load_library(const char* name) {
    if (name == nullptr || strcasecmp(name, kLibraryName) != 0) return LibraryHandle::none;
    library_loaded_ = true;
    g_loader = this;
    return kDisplayLibrary;
}

// Needs a successful load_library on this same object first; the handle alone is not enough.
DisplayCreateFunction WebWindowSystem::find_function(LibraryHandle library, const char* name) {
    if (library != kDisplayLibrary || !library_loaded_ || name == nullptr ||
        std::strcmp(name, kCreateFunctionName) != 0) {
        return nullptr;
    }
    return &web_create;
}

// Expects device to be non-null, which web_create has checked. A second device is refused until
// the first is released.
Result WebWindowSystem::create_device(const void* driver_id, DisplayDevice** device, void* outer) {
    if (outer != nullptr) return kErrorNoAggregation;
    if (driver_id != nullptr || device_ != nullptr) return kErrorFailed;
    device_ = std::make_unique<WebDisplayDevice>(*this);
    *device = device_.get();
    return kOk;
}

// Reached from the device's own release(), so the object is destroyed while that method is still
// on the stack.
void WebWindowSystem::drop_device() {
    device_.reset();
}

bool WebWindowSystem::adjust_window_rect(Rect* rect, std::uint32_t, bool) {
    return rect != nullptr;  // the page has no window frame: the client area is the window
}

CursorHandle WebWindowSystem::load_cursor(ModuleHandle, std::uint32_t cursor_id) {
    return cursor_id == kCursorArrow ? static_cast<CursorHandle>(1) : CursorHandle::none;
}

// Returns the number of classes now registered, so the first gives 1 and 0 is left to mean
// refusal. The procedure must be given but is not stored, since no messages are delivered.
std::uint16_t WebWindowSystem::register_class(const WindowClass& window_class) {
    if (window_class.class_name == nullptr || window_class.procedure == nullptr) return 0;
    for (const std::string& name : classes_) {
        if (name == window_class.class_name) return 0;  // already registered
    }
    classes_.emplace_back(window_class.class_name);
    return static_cast<std::uint16_t>(classes_.size());
}

// Names are unique in classes_, so the first match is the only one. Returning right after the
// erase matters, because it invalidates the iterator.
bool WebWindowSystem::unregister_class(const char* class_name, ModuleHandle) {
    if (class_name == nullptr) return false;
    for (auto it = classes_.begin(); it != classes_.end(); ++it) {
        if (*it == class_name) {
            classes_.erase(it);
            return true;
        }
    }
    return false;
}

// Needs a registered class, a positive size and no window open. Title, style, position and parent
// are ignored, since the stage fills the browser's window.
WindowHandle WebWindowSystem::create_window(std::uint32_t, const char* class_name, const char*,
                                            std::uint32_t, std::int32_t, std::int32_t,
                                            std::int32_t width, std::int32_t height, WindowHandle,
                                            ModuleHandle, void*) {
    if (class_name == nullptr || window_ != WindowHandle::none || width <= 0 || height <= 0)
        return WindowHandle::none;
    bool registered = false;
    // Compares the text of the names, not their addresses.
    for (const std::string& name : classes_) registered = registered || name == class_name;
    if (!registered) return WindowHandle::none;
    // The counter moves on with each window, 1 and then 2, so a destroyed window's handle no
    // longer matches window_ once another is open.
    window_ = static_cast<WindowHandle>(next_window_++);
    window_width_ = width;
    window_height_ = height;
    tessora_page_show_stage();
    return window_;
}

bool WebWindowSystem::set_foreground_window(WindowHandle window) {
    // The test against none is needed: with no window open window_ is none too, and the comparison
    // alone would succeed.
    return window != WindowHandle::none && window == window_;
}

// A stale or foreign handle is refused and leaves the stage showing.
bool WebWindowSystem::destroy_window(WindowHandle window) {
    if (window == WindowHandle::none || window != window_) return false;
    window_ = WindowHandle::none;
    tessora_page_hide_stage();
    return true;
}

LResult WebWindowSystem::default_window_procedure(WindowHandle, std::uint32_t, WParam, LParam) {
    return 0;
}

// Sets a flag that quit_posted() reports; the exit code is dropped.
void WebWindowSystem::post_quit_message(std::int32_t) {
    quit_posted_ = true;
}

// The point is left as it is, because the client area starts at (0, 0) of the screen.
bool WebWindowSystem::client_to_screen(WindowHandle window, Point* point) {
    return point != nullptr && window != WindowHandle::none && window == window_;
}

// Gives the size passed to create_window, not that of the canvas as scaled in the browser.
bool WebWindowSystem::get_client_rect(WindowHandle window, Rect* rect) {
    if (rect == nullptr || window == WindowHandle::none || window != window_) return false;
    *rect = Rect{0, 0, window_width_, window_height_};
    return true;
}

// The count starts at 0, so a first hide returns -1 and the matching show returns 0.
std::int32_t WebWindowSystem::show_cursor(bool show) {
    // The stage hides the pointer while it is shown; the count is kept for the caller.
    cursor_count_ += show ? 1 : -1;
    return cursor_count_;
}

}  // namespace tessora::platform
