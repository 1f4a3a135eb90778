// The SDL backend's window side: video start-up, classes and windows, pointer, and event delivery to window procedures.
#include "platform/sdl_window_system.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/sdl_display_device.h"

namespace tessora::platform {

namespace {

// The SDL window system whose library was loaded last; the create function reaches it through this.
SdlWindowSystem* g_loader = nullptr;

// load_library compares this name without regard to case, while find_function needs an exact match
// for the function name. Nothing is loaded from disk; the handles below are fixed tokens.
constexpr const char* kLibraryName = "ddraw.dll";
constexpr const char* kCreateFunctionName = "DirectDrawCreate";
constexpr auto kProgramModule = static_cast<ModuleHandle>(1);
constexpr auto kDisplayLibrary = static_cast<LibraryHandle>(1);

// A plain function pointer carries no object, so the call is routed through g_loader. Once that
// window system has been destroyed, the pointer is null and creation fails.
Result sdl_create(const void* driver_id, DisplayDevice** device, void* outer) {
    if (g_loader == nullptr) return kErrorFailed;
    return g_loader->create_device(driver_id, device, outer);
}

bool has_text(const char* value) {
    return value != nullptr && value[0] != '\0';
}

}  // namespace

// Runs before video starts, because SDL reads some hints during initialisation. With SDL's signal
// handlers off, an interrupt is left to the program's own handling; with minimising off, a
// fullscreen window stays up when it loses the focus.
void set_sdl_process_hints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

// The pacer uses the caller's clock if one is given, else the built-in steady clock. The minimum
// frame time is rounded up, so a frame is not cut short: with nanosecond ticks, 1/60 s becomes
// 16666667 ns, not 16666666. Zero or a negative value gives no minimum.
SdlWindowSystem::SdlWindowSystem(SdlOptions options)
    : options_(std::move(options)),
      pacer_(options_.clock != nullptr ? *options_.clock : steady_clock_,
             options_.minimum_frame_seconds > 0
                 ? std::chrono::ceil<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(options_.minimum_frame_seconds))
                 : std::chrono::steady_clock::duration::zero()) {
    if (has_text(options_.program_name)) {
        // SDL names its windows' class from these when the video subsystem starts; a name the
        // user set in the environment wins.
        setenv("SDL_VIDEO_X11_WMCLASS", options_.program_name, 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.program_name, 0);
        SDL_SetHint(SDL_HINT_APP_NAME, options_.program_name);
    }
}

void set_sdl_window_icon(SDL_Window* window, const IconImage& icon) {
    if (window == nullptr || icon.rgba == nullptr || icon.width <= 0 || icon.height <= 0) return;
    // The surface borrows the caller's pixels, which must be tightly packed RGBA: a 32 by 32 icon
    // has 128 bytes per row and 4096 in all. Freeing the surface leaves them alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
}

SdlWindowSystem::~SdlWindowSystem() {
    // The device goes first because its renderer draws into one of the windows; the windows in
    // turn must go before the video subsystem.
    device_.reset();
    for (auto& window : windows_) {
        // A null entry is a window that destroy_window has already dealt with.
        if (window.sdl != nullptr) SDL_DestroyWindow(window.sdl);
    }
    if (video_) {
        // Brings the pointer back however many hide requests are still open.
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (g_loader == this) g_loader = nullptr;
}

// Holds one listener at a time; null removes it. The listener sees each polled event before any
// window procedure does.
void SdlWindowSystem::set_event_listener(SdlEventListener listener, void* context) {
    listener_ = listener;
    listener_context_ = context;
}

const char* SdlWindowSystem::video_driver() const {
    return video_ ? SDL_GetCurrentVideoDriver() : nullptr;
}

ModuleHandle SdlWindowSystem::module_handle(const char* name) {
    return name == nullptr ? kProgramModule : ModuleHandle::none;
}

LibraryHandle SdlWindowSystem::load_library(const char* name) {
    // Asking for this library is what starts SDL video. Later calls find video_ set and skip the
    // start-up.
    if (name == nullptr || strcasecmp(name, kLibraryName) != 0) return LibraryHandle::none;
    if (!video_) {
        // No display server at all: SDL would quietly fall back to an invisible driver.
        if (!has_text(std::getenv("DISPLAY")) && !has_text(std::getenv("WAYLAND_DISPLAY")))
            return LibraryHandle::none;
        set_sdl_process_hints();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return LibraryHandle::none;
        const char* driver = SDL_GetCurrentVideoDriver();
        // Initialisation can succeed with a driver that shows nothing, for instance one chosen
        // through the environment. That counts as failure, and video is shut down again so that a
        // later call can start afresh.
        if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
            std::strcmp(driver, "dummy") == 0) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return LibraryHandle::none;
        }
        SDL_DisableScreenSaver();
        video_ = true;
    }
    // Set only after success; with several window systems, the one that loaded last receives the
    // create call.
    g_loader = this;
    return kDisplayLibrary;
}

DisplayCreateFunction SdlWindowSystem::find_function(LibraryHandle library, const char* name) {
    // The name resolves only after load_library has started video.
    if (library != kDisplayLibrary || !video_ || name == nullptr ||
        std::strcmp(name, kCreateFunctionName) != 0) {
        return nullptr;
    }
    return &sdl_create;
}

Result SdlWindowSystem::create_device(const void* driver_id, DisplayDevice** device, void* outer) {
    if (outer != nullptr) return kErrorNoAggregation;
    // One device exists at a time; another can be created after drop_device.
    if (driver_id != nullptr || !video_ || device_ != nullptr) return kErrorFailed;
    device_ = std::make_unique<SdlDisplayDevice>(*this);
    *device = device_.get();
    return kOk;
}

// Reached from the device's own release, so the caller there is a method of the object destroyed
// here.
void SdlWindowSystem::drop_device() {
    device_.reset();
}

bool SdlWindowSystem::adjust_window_rect(Rect*, std::uint32_t, bool) {
    return true;  // windows are sized by their client area; the frame lies outside
}

CursorHandle SdlWindowSystem::load_cursor(ModuleHandle instance, std::uint32_t cursor_id) {
    // SDL's default pointer is the arrow.
    return instance == ModuleHandle::none && cursor_id == kCursorArrow
               ? static_cast<CursorHandle>(kCursorArrow)
               : CursorHandle::none;
}

std::uint16_t SdlWindowSystem::register_class(const WindowClass& window_class) {
    if (window_class.class_name == nullptr || window_class.procedure == nullptr) return 0;
    for (const auto& c : classes_) {
        // A second registration under the same name is refused and leaves the first in place.
        if (c.name == window_class.class_name) return 0;
    }
    classes_.push_back(Class{window_class.class_name, window_class});
    // 0 means failure, so results start above it: the first class gets 0xC001.
    return static_cast<std::uint16_t>(0xC000 + classes_.size());
}

bool SdlWindowSystem::unregister_class(const char* class_name, ModuleHandle) {
    if (class_name == nullptr) return false;
    for (std::size_t i = 0; i < classes_.size(); ++i) {
        if (classes_[i].name != class_name) continue;
        for (const auto& window : windows_) {
            // A class stays registered while a live window uses it. Entries of destroyed windows
            // remain in windows_ with a null sdl and do not count.
            if (window.sdl != nullptr && window.class_name == class_name) return false;
        }
        classes_.erase(classes_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

// Extended style, parent, module and creation parameter are ignored. The procedure is copied from
// the class into the window entry, so delivery needs no class lookup.
WindowHandle SdlWindowSystem::create_window(std::uint32_t, const char* class_name,
                                            const char* title, std::uint32_t style, std::int32_t x,
                                            std::int32_t y, std::int32_t width, std::int32_t height,
                                            WindowHandle, ModuleHandle, void*) {
    if (!video_ || class_name == nullptr) return WindowHandle::none;
    const Class* found = nullptr;
    for (const auto& c : classes_) {
        if (c.name == class_name) found = &c;
    }
    if (found == nullptr) return WindowHandle::none;

    Uint32 flags = (style & kStyleVisible) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // A popup becomes a borderless window covering the desktop; the requested size then matters
    // little, while other windows use it and can be resized.
    flags |= (style & kStylePopup) ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    // A window without a title shows the program's name in the task bar and the window list.
    const char* shown_title = has_text(title)                   ? title
                              : has_text(options_.program_name) ? options_.program_name
                                                                : "";
    SDL_Window* sdl =
        SDL_CreateWindow(shown_title, x, y, width > 0 ? width : 1, height > 0 ? height : 1, flags);
    if (sdl == nullptr) return WindowHandle::none;
    set_sdl_window_icon(sdl, options_.icon);
    windows_.push_back(
        Window{sdl, SDL_GetWindowID(sdl), found->name, found->window_class.procedure});
    // A handle is the entry's index plus one: the first window gets 1, and 0 stays free for no
    // window.
    const auto handle = static_cast<WindowHandle>(windows_.size());
    // Must follow the push_back, since events find their window through windows_. The new window's
    // procedure may therefore run before the caller has received the handle.
    dispatch_events(false);
    return handle;
}

// Gives null for no window, for a number out of range and for a destroyed window, so callers need
// just one test.
SDL_Window* SdlWindowSystem::sdl_window(WindowHandle window) const {
    const auto index = static_cast<std::size_t>(window);
    if (index == 0 || index > windows_.size()) return nullptr;
    return windows_[index - 1].sdl;
}

WindowHandle SdlWindowSystem::find_by_sdl_id(std::uint32_t id) const {
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        // SDL's own id differs from the handle. Skipping destroyed windows means late events for
        // them find no window and are dropped.
        if (windows_[i].sdl != nullptr && windows_[i].sdl_id == id)
            return static_cast<WindowHandle>(i + 1);
    }
    return WindowHandle::none;
}

bool SdlWindowSystem::set_foreground_window(WindowHandle window) {
    SDL_Window* sdl = sdl_window(window);
    if (sdl == nullptr) return false;
    // Raising is a request to the desktop, so the focus event may arrive only in a later dispatch.
    SDL_RaiseWindow(sdl);
    dispatch_events(false);
    return true;
}

bool SdlWindowSystem::destroy_window(WindowHandle window) {
    SDL_Window* sdl = sdl_window(window);
    if (sdl == nullptr) return false;
    dispatch_events(false);
    // The device must let go of its renderer and textures while the SDL window still exists.
    if (device_ != nullptr) device_->forget_window(window);
    SDL_DestroyWindow(sdl);
    // The entry is kept, so the handles of other windows do not shift and this one resolves to
    // null from now on.
    windows_[static_cast<std::size_t>(window) - 1].sdl = nullptr;
    return true;
}

LResult SdlWindowSystem::default_window_procedure(WindowHandle window, std::uint32_t message,
                                                  WParam, LParam) {
    // A procedure that wants to keep its window open must not pass the close message on to here.
    if (message == kMessageClose) destroy_window(window);
    return 0;
}

// Just records the request, the latest code winning; no message is delivered and no window is
// closed.
void SdlWindowSystem::post_quit_message(std::int32_t exit_code) {
    quit_posted_ = true;
    quit_code_ = exit_code;
}

bool SdlWindowSystem::client_to_screen(WindowHandle window, Point* point) {
    SDL_Window* sdl = sdl_window(window);
    if (sdl == nullptr) return false;
    int x = 0;
    int y = 0;
    // SDL reports the position of the client area, so adding it is enough: with the window at
    // (100, 50), point (10, 20) becomes (110, 70).
    SDL_GetWindowPosition(sdl, &x, &y);
    point->x += x;
    point->y += y;
    return true;
}

bool SdlWindowSystem::get_client_rect(WindowHandle window, Rect* rect) {
    SDL_Window* sdl = sdl_window(window);
    if (sdl == nullptr) return false;
    int width = 0;
    int height = 0;
    // The size is in window units, which can differ from renderer pixels on high-DPI displays;
    // SdlSurface::blit does that conversion.
    SDL_GetWindowSize(sdl, &width, &height);
    *rect = Rect{0, 0, width, height};
    return true;
}

std::int32_t SdlWindowSystem::show_cursor(bool show) {
    // Requests are counted, not just switched: from 0, two hides give -2, and the pointer returns
    // only after two shows. Before video starts the count changes but nothing is applied.
    cursor_count_ += show ? 1 : -1;
    if (video_) SDL_ShowCursor(cursor_count_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursor_count_;
}

// Passes true so that expose events become paint messages; the internal dispatches in the other
// methods pass false.
void SdlWindowSystem::pump_events() {
    dispatch_events(true);
}

void SdlWindowSystem::pace_frame() {
    pacer_.pace();
}

void SdlWindowSystem::deliver(WindowHandle window, std::uint32_t message, WParam wparam) {
    const auto index = static_cast<std::size_t>(window);
    if (index == 0 || index > windows_.size() || windows_[index - 1].procedure == nullptr) return;
    // The procedure may create windows and so reallocate windows_; nothing is read from the vector
    // after this call.
    windows_[index - 1].procedure(window, message, wparam, 0);
}

void SdlWindowSystem::handle_window_event(std::uint32_t sdl_id, std::uint8_t event, bool repaint) {
    const WindowHandle window = find_by_sdl_id(sdl_id);
    if (window == WindowHandle::none) return;
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // One flag serves the whole program, so a repeated focus event in the same state sends
            // no second activation message.
            if (!app_active_) {
                app_active_ = true;
                deliver(window, kMessageActivateApp, 1);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (app_active_) {
                app_active_ = false;
                deliver(window, kMessageActivateApp, 0);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Only the message is sent; whether the window goes is decided by its procedure.
            deliver(window, kMessageClose, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // Without repaint the expose event is discarded, not kept for a later call.
            if (repaint) deliver(window, kMessagePaint, 0);
            break;
        default:
            break;
    }
}

void SdlWindowSystem::dispatch_events(bool repaint) {
    // Procedures run from the loop below can call methods that dispatch again, such as
    // create_window or a flip. Such nested calls return at once, and the outer loop handles the
    // remaining events with its own repaint setting.
    if (!video_ || dispatching_) return;
    dispatching_ = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (listener_ != nullptr) listener_(event, listener_context_);
        switch (event.type) {
            case SDL_WINDOWEVENT:
                handle_window_event(event.window.windowID, event.window.event, repaint);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // Texture contents may be gone after a reset, so the surfaces are marked lost; the
                // program notices through is_lost or a refused lock and calls restore.
                if (device_ != nullptr) device_->lose_surfaces();
                break;
            default:
                break;
        }
    }
    dispatching_ = false;
}

}  // namespace tessora::platform
