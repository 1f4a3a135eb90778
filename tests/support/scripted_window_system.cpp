// The scripted window system: windows and classes in memory, scripted failures and messages, every
// call recorded.
#include "tests/support/scripted_window_system.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tests/support/scripted_display_device.h"

namespace tessora::platform {

namespace {

// The scripted system whose library was loaded last; the create function, a plain function pointer,
// reaches its system through it.
ScriptedWindowSystem* g_loader = nullptr;

// Compared with strcmp, so only this exact lower-case spelling loads; a path in front of it or
// other letter case gives LibraryHandle::none.
constexpr const char* kLibraryName = "ddraw.dll";
constexpr const char* kCreateFunctionName = "DirectDrawCreate";
// Two bits that must both be set: frame_of compares the masked style with the whole value, so a
// style carrying just one of them gets no frame.
constexpr std::uint32_t kCaptionStyle = 0x00C00000u;  // windows with a caption get the frame below
// The Rect holds four widths here, not a position: a captioned window is 4 + 4 = 8 pixels wider
// and 23 + 4 = 27 pixels higher than its client area.
constexpr Rect kFrame{4, 23, 4, 4};                   // left, top, right, bottom frame widths

// A plain function has no object to work on, so the system is looked up at call time. It fails
// when no system has loaded the library or when the last one to do so is destroyed.
Result scripted_create(const void* driver_id, DisplayDevice** device, void* outer) {
    if (g_loader == nullptr) return kErrorFailed;
    return g_loader->create_device(driver_id, device, outer);
}

// Passing a null pointer to %s is undefined, so each optional name goes through here before it is
// formatted.
const char* text_or_null(const char* text) {
    return text ? text : "null";
}

}  // namespace

// The result is cut at 511 characters; vsnprintf still terminates it, so a long title shortens the
// record instead of overrunning the buffer.
std::string scripted_format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string scripted_window_name(WindowHandle window) {
    if (window == WindowHandle::none) return "none";
    return scripted_format("w%zu", static_cast<std::size_t>(window));
}

// Defined here rather than in the header because devices_ holds unique_ptrs to ScriptedDevice,
// which is only forward-declared there and must be complete to be destroyed.
ScriptedWindowSystem::ScriptedWindowSystem() = default;

// Clears the pointer only if it is still this system's, so destroying an older system leaves a
// later loader reachable.
ScriptedWindowSystem::~ScriptedWindowSystem() {
    if (g_loader == this) g_loader = nullptr;
}

// Message delivery does not depend on `recording`: with it off, the text is still matched against
// the script. A window procedure run from here may call back into the system and so re-enter this
// method, but it must not add to script.messages, which is being iterated.
void ScriptedWindowSystem::record(std::string text) {
    if (recording) calls.push_back(text);
    // `during` is matched as a prefix, so "create_window" matches "create_window(0, ...". A text
    // shorter than `during` does not match.
    for (auto& message : script.messages) {
        if (message.delivered || text.compare(0, message.during.size(), message.during) != 0)
            continue;
        // The newest live window receives it.
        for (std::size_t i = windows_.size(); i-- > 0;) {
            // If no window qualifies, the message stays undelivered and is tried again at the next
            // matching record.
            if (!windows_[i].alive || windows_[i].procedure == nullptr) continue;
            // Set before the procedure runs: a call made by the procedure records too, and a
            // matching record would otherwise deliver the same message again, without end.
            message.delivered = true;
            const auto handle = static_cast<WindowHandle>(i + 1);
            // Written straight into `calls`, not through record(), so a delivery cannot itself set
            // off another scripted message.
            if (recording) {
                calls.push_back(scripted_format(
                    "deliver(%s, 0x%04x, %zu)", scripted_window_name(handle).c_str(),
                    message.message, static_cast<std::size_t>(message.wparam)));
            }
            windows_[i].procedure(handle, message.message, message.wparam, message.lparam);
            break;
        }
    }
}

Result ScriptedWindowSystem::create_device(const void* driver_id, DisplayDevice** device,
                                           void* outer) {
    // Recorded before the checks, so refused calls show up too. The scripted failure comes first
    // and therefore hides the aggregation error; on each failure `*device` is left untouched.
    record(scripted_format("create_device(%s, %s)", driver_id ? "id" : "null",
                           outer ? "outer" : "null"));
    if (failed(script.create_result)) return script.create_result;
    if (outer != nullptr) return kErrorNoAggregation;
    // Checking the last device is enough, since one is added only after its predecessor was
    // released. Released devices stay in the list and remain readable.
    if (!devices_.empty() && !devices_.back()->released()) return kErrorFailed;
    devices_.push_back(std::make_unique<ScriptedDevice>(*this));
    *device = devices_.back().get();
    return kOk;
}

void ScriptedWindowSystem::lose_surfaces() {
    for (auto& device : devices_) device->lose_surfaces();
}

void ScriptedWindowSystem::change_desktop_mode(const PixelFormat& format, bool lost) {
    script.desktop_format = format;
    for (auto& device : devices_) device->outdate_surfaces(lost);
}

const ScriptedBuffer* ScriptedWindowSystem::front_buffer() const {
    if (devices_.empty()) return nullptr;
    const auto* front = devices_.back()->find(ScriptedSurface::Role::chain_front);
    return front ? front->memory() : nullptr;
}

const ScriptedBuffer* ScriptedWindowSystem::back_buffer() const {
    if (devices_.empty()) return nullptr;
    const auto* back = devices_.back()->find(ScriptedSurface::Role::chain_back);
    // A chain's back buffer wins even over a newer off-screen surface; the off-screen one is used
    // only when the device has made no chain back buffer.
    if (back == nullptr) back = devices_.back()->find(ScriptedSurface::Role::offscreen);
    return back ? back->memory() : nullptr;
}

// Destroyed windows keep their slot, so handles are not reused and a stale one gives null. The
// pointer refers into windows_ and is invalid once create_window adds an entry.
const ScriptedWindowSystem::Window* ScriptedWindowSystem::find_window(WindowHandle window) const {
    const auto index = static_cast<std::size_t>(window);
    if (index == 0 || index > windows_.size() || !windows_[index - 1].alive) return nullptr;
    return &windows_[index - 1];
}

Rect ScriptedWindowSystem::frame_of(std::uint32_t style) const {
    return (style & kCaptionStyle) == kCaptionStyle ? kFrame : Rect{};
}

Rect ScriptedWindowSystem::window_rect(WindowHandle window) const {
    const Window* w = find_window(window);
    return w ? w->outer : Rect{};
}

bool ScriptedWindowSystem::window_alive(WindowHandle window) const {
    return find_window(window) != nullptr;
}

// Only the null name yields a module; a named one is reported as not found.
ModuleHandle ScriptedWindowSystem::module_handle(const char* name) {
    record(scripted_format("module_handle(%s)", text_or_null(name)));
    return name == nullptr ? static_cast<ModuleHandle>(0x400000) : ModuleHandle::none;
}

LibraryHandle ScriptedWindowSystem::load_library(const char* name) {
    record(scripted_format("load_library(%s)", text_or_null(name)));
    if (script.library_missing || name == nullptr || std::strcmp(name, kLibraryName) != 0)
        return LibraryHandle::none;
    // Reached only on success, so a failed load leaves the previous loader in place. When two
    // systems load in turn, the create function serves the later one, even through a pointer
    // obtained from the first.
    g_loader = this;
    return static_cast<LibraryHandle>(1);
}

DisplayCreateFunction ScriptedWindowSystem::find_function(LibraryHandle library, const char* name) {
    record(scripted_format("find_function(%s)", text_or_null(name)));
    if (script.function_missing || library == LibraryHandle::none || name == nullptr ||
        std::strcmp(name, kCreateFunctionName) != 0) {
        return nullptr;
    }
    return &scripted_create;
}

bool ScriptedWindowSystem::adjust_window_rect(Rect* rect, std::uint32_t style, bool has_menu) {
    // Recorded before the change, so the record shows the rectangle as passed in. With a caption
    // and no menu, 0,0,640,480 becomes -4,-23,644,484.
    record(scripted_format("adjust_window_rect(%d,%d,%d,%d, 0x%08x, %d)", rect->left, rect->top,
                           rect->right, rect->bottom, style, has_menu ? 1 : 0));
    const Rect frame = frame_of(style);
    rect->left -= frame.left;
    rect->top -= frame.top + (has_menu ? 20 : 0);
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return true;
}

CursorHandle ScriptedWindowSystem::load_cursor(ModuleHandle instance, std::uint32_t cursor_id) {
    record(scripted_format("load_cursor(%zu, %u)", static_cast<std::size_t>(instance), cursor_id));
    return instance == ModuleHandle::none && cursor_id == kCursorArrow
               ? static_cast<CursorHandle>(0x10003)
               : CursorHandle::none;
}

// Returns 0 for a missing name or procedure and for a name already registered, which keeps names
// unique for the lookups in create_window and unregister_class.
std::uint16_t ScriptedWindowSystem::register_class(const WindowClass& wc) {
    record(scripted_format(
        "register_class(%s, style=%u, procedure=%s, extra=%d/%d, instance=%zu, cursor=0x%zx)",
        text_or_null(wc.class_name), wc.style, wc.procedure ? "set" : "null", wc.class_extra,
        wc.window_extra, static_cast<std::size_t>(wc.instance),
        static_cast<std::size_t>(wc.cursor)));
    if (wc.class_name == nullptr || wc.procedure == nullptr) return 0;
    for (const auto& c : classes_) {
        if (c.name == wc.class_name) return 0;
    }
    // The name is copied into a string for later comparisons, because wc.class_name is only a
    // pointer to the caller's text.
    classes_.push_back(Class{wc.class_name, wc});
    return static_cast<std::uint16_t>(0xC000 + classes_.size());
}

bool ScriptedWindowSystem::unregister_class(const char* class_name, ModuleHandle instance) {
    record(scripted_format("unregister_class(%s, %zu)", text_or_null(class_name),
                           static_cast<std::size_t>(instance)));
    for (std::size_t i = 0; i < classes_.size(); ++i) {
        if (class_name == nullptr || classes_[i].name != class_name) continue;
        // A class with a live window cannot be removed; destroyed windows do not count, though
        // they are still in the list.
        for (const auto& w : windows_) {
            if (w.alive && w.class_name == class_name) return false;
        }
        // Erasing shifts the later elements, which is harmless here because the loop is left at
        // once.
        classes_.erase(classes_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

WindowHandle ScriptedWindowSystem::create_window(std::uint32_t ex_style, const char* class_name,
                                                 const char* title, std::uint32_t style,
                                                 std::int32_t x, std::int32_t y, std::int32_t width,
                                                 std::int32_t height, WindowHandle parent,
                                                 ModuleHandle instance, void* creation_data) {
    const Class* found = nullptr;
    for (const auto& c : classes_) {
        if (class_name != nullptr && c.name == class_name) found = &c;
    }
    WindowHandle handle = WindowHandle::none;
    if (found != nullptr) {
        // The size given is the outer one, frame included. The slot is added before the handle is
        // taken from the new size, so the first window is handle 1.
        windows_.push_back(Window{found->name, style, Rect{x, y, x + width, y + height},
                                  found->window_class.procedure, true});
        handle = static_cast<WindowHandle>(windows_.size());
    }
    // Recorded last, unlike most calls: the text ends with the resulting handle, and a message
    // scripted for "create_window" finds the new window already live. Its procedure therefore runs
    // before the caller has received the handle.
    record(scripted_format(
        "create_window(%u, %s, \"%s\", 0x%08x, %d, %d, %d, %d, %s, %zu, %s) = %s", ex_style,
        text_or_null(class_name), text_or_null(title), style, x, y, width, height,
        scripted_window_name(parent).c_str(), static_cast<std::size_t>(instance),
        creation_data ? "data" : "null", scripted_window_name(handle).c_str()));
    return handle;
}

bool ScriptedWindowSystem::set_foreground_window(WindowHandle window) {
    record(scripted_format("set_foreground_window(%s)", scripted_window_name(window).c_str()));
    return find_window(window) != nullptr;
}

bool ScriptedWindowSystem::destroy_window(WindowHandle window) {
    const auto index = static_cast<std::size_t>(window);
    const bool alive = find_window(window) != nullptr;
    record(scripted_format("destroy_window(%s)", scripted_window_name(window).c_str()));
    // Marked dead only after the record, so a message scripted for "destroy_window" can still
    // reach this window. The slot is addressed by index because that procedure may create windows
    // and move the vector's storage.
    if (alive) windows_[index - 1].alive = false;
    return alive;
}

LResult ScriptedWindowSystem::default_window_procedure(WindowHandle window, std::uint32_t message,
                                                       WParam wparam, LParam lparam) {
    record(scripted_format("default_window_procedure(%s, 0x%04x, 0x%zx, %td)",
                           scripted_window_name(window).c_str(), message,
                           static_cast<std::size_t>(wparam), static_cast<std::ptrdiff_t>(lparam)));
    return script.default_result;
}

void ScriptedWindowSystem::post_quit_message(std::int32_t exit_code) {
    record(scripted_format("post_quit_message(%d)", exit_code));
    quit_posted_ = true;
    quit_code_ = exit_code;
}

bool ScriptedWindowSystem::client_to_screen(WindowHandle window, Point* point) {
    if (!quiet()) {
        record(scripted_format("client_to_screen(%s, %d,%d)", scripted_window_name(window).c_str(),
                               point->x, point->y));
    }
    // Looked up after the record, since a message delivered there may create or destroy windows
    // and leave an earlier pointer dangling.
    const Window* w = find_window(window);
    if (w == nullptr) return false;
    const Rect frame = frame_of(w->style);
    // For a captioned window whose outer corner is at 100,50, client point 0,0 becomes 104,73. An
    // unknown or destroyed window leaves the point unchanged.
    point->x += w->outer.left + frame.left;
    point->y += w->outer.top + frame.top;
    return true;
}

bool ScriptedWindowSystem::get_client_rect(WindowHandle window, Rect* rect) {
    if (!quiet())
        record(scripted_format("get_client_rect(%s)", scripted_window_name(window).c_str()));
    const Window* w = find_window(window);
    if (w == nullptr) return false;
    // Undoes adjust_window_rect for a window without a menu: an outer size of 648 x 507 with a
    // caption gives back 640 x 480.
    const Rect frame = frame_of(w->style);
    *rect = Rect{0, 0, w->outer.right - w->outer.left - frame.left - frame.right,
                 w->outer.bottom - w->outer.top - frame.top - frame.bottom};
    return true;
}

std::int32_t ScriptedWindowSystem::show_cursor(bool show) {
    // A count, not a flag: two hides from 0 give -2, and it takes two shows to bring the pointer
    // back.
    cursor_count_ += show ? 1 : -1;
    record(scripted_format("show_cursor(%d)", show ? 1 : 0));
    return cursor_count_;
}

void ScriptedWindowSystem::pump_events() {
    // Recording is the whole effect: messages scripted for "pump_events" are delivered from inside
    // record().
    record("pump_events");
}

void ScriptedWindowSystem::pace_frame() {
    if (!quiet()) record("pace_frame");
    // The pacer runs even when quiet, so a scripted clock keeps advancing with recording off.
    if (pacer != nullptr) pacer->pace();
}

}  // namespace tessora::platform
