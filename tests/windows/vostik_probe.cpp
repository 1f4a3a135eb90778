// A Windows test program: opens vostik over the Win32 backend, shows four colour quadrants until
// Esc; run under Wine by run_vostik_wine.sh.
//
// Usage: vostik_probe.exe fullscreen|windowed [--refuse-depth N]...
// --refuse-depth N makes the display refuse full-screen mode changes to N bits per pixel before
// they reach DirectDraw (a test switch: Wine offers 32 bits on any desktop, so the fallbacks to 24
// and 16 bits are reached only this way). Every mode change is printed as "mode WxHxD: RESULT"
// (RESULT the call's result in hex, or "refused by the test"), then "open=R depth=D client=X,Y"
// (vostik_open's result, the primary surface's bit count, the client area's top-left corner on the
// screen) as soon as the display is open. Then every pass presents: top-left red, top-right green,
// bottom-left blue, bottom-right white. Ends when Esc is pressed (exit code 0), or with exit code 2
// when the open failed (after printing the line), 3 on a bad argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "port/vostik.h"
#include "display/vostik_state.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_window_system.h"

namespace {

namespace p = tessora::platform;

// The real device, except for the depths the test refuses.
class FilteredDevice final : public p::DisplayDevice {
  public:
    FilteredDevice(p::DisplayDevice& real, const std::vector<std::uint32_t>& refused)
        : real_(real), refused_(refused) {}
    p::Result set_display_mode(std::uint32_t width, std::uint32_t height,
                               std::uint32_t bits) override {
        for (const std::uint32_t depth : refused_) {
            if (depth == bits) {
                std::printf("mode %ux%ux%u: refused by the test\n", width, height, bits);
                return p::kErrorInvalidMode;
            }
        }
        const p::Result result = real_.set_display_mode(width, height, bits);
        std::printf("mode %ux%ux%u: %08x\n", width, height, bits, static_cast<unsigned>(result));
        return result;
    }
    p::Result set_cooperative_level(p::WindowHandle window, std::uint32_t flags) override {
        return real_.set_cooperative_level(window, flags);
    }
    p::Result create_surface(const p::SurfaceDesc& desc, p::Surface** surface) override {
        return real_.create_surface(desc, surface);
    }
    p::Result create_clipper(std::uint32_t flags, p::Clipper** clipper) override {
        return real_.create_clipper(flags, clipper);
    }
    std::uint32_t release() override { return real_.release(); }

  private:
    p::DisplayDevice& real_;
    const std::vector<std::uint32_t>& refused_;
};

// What the create function below reaches: the real create function and the refused depths.
struct Filter {
    p::DisplayCreateFunction real = nullptr;
    std::vector<std::uint32_t> refused;
    std::unique_ptr<FilteredDevice> device;
};
Filter g_filter;

p::Result filtered_create(const void* driver_id, p::DisplayDevice** device, void* outer) {
    p::DisplayDevice* real = nullptr;
    const p::Result result = g_filter.real(driver_id, &real, outer);
    if (p::failed(result) || real == nullptr) return result;
    g_filter.device = std::make_unique<FilteredDevice>(*real, g_filter.refused);
    *device = g_filter.device.get();
    return result;
}

// The Win32 window system with the display system's entry point passed through the filter.
class FilteredWindowSystem final : public p::WindowSystem {
  public:
    p::ModuleHandle module_handle(const char* name) override { return real_.module_handle(name); }
    p::LibraryHandle load_library(const char* name) override { return real_.load_library(name); }
    p::DisplayCreateFunction find_function(p::LibraryHandle library, const char* name) override {
        g_filter.real = real_.find_function(library, name);
        return g_filter.real != nullptr ? &filtered_create : nullptr;
    }
    bool adjust_window_rect(p::Rect* rect, std::uint32_t style, bool has_menu) override {
        return real_.adjust_window_rect(rect, style, has_menu);
    }
    p::CursorHandle load_cursor(p::ModuleHandle instance, std::uint32_t id) override {
        return real_.load_cursor(instance, id);
    }
    std::uint16_t register_class(const p::WindowClass& window_class) override {
        return real_.register_class(window_class);
    }
    bool unregister_class(const char* name, p::ModuleHandle instance) override {
        return real_.unregister_class(name, instance);
    }
    p::WindowHandle create_window(std::uint32_t ex_style, const char* class_name, const char* title,
                                  std::uint32_t style, std::int32_t x, std::int32_t y,
                                  std::int32_t width, std::int32_t height, p::WindowHandle parent,
                                  p::ModuleHandle instance, void* data) override {
        return real_.create_window(ex_style, class_name, title, style, x, y, width, height, parent,
                                   instance, data);
    }
    bool set_foreground_window(p::WindowHandle window) override {
        return real_.set_foreground_window(window);
    }
    bool destroy_window(p::WindowHandle window) override { return real_.destroy_window(window); }
    p::LResult default_window_procedure(p::WindowHandle window, std::uint32_t message,
                                        p::WParam wparam, p::LParam lparam) override {
        return real_.default_window_procedure(window, message, wparam, lparam);
    }
    void post_quit_message(std::int32_t code) override { real_.post_quit_message(code); }
    bool client_to_screen(p::WindowHandle window, p::Point* point) override {
        return real_.client_to_screen(window, point);
    }
    bool get_client_rect(p::WindowHandle window, p::Rect* rect) override {
        return real_.get_client_rect(window, rect);
    }
    std::int32_t show_cursor(bool show) override { return real_.show_cursor(show); }
    void pump_events() override { real_.pump_events(); }
    void pace_frame() override { real_.pace_frame(); }

    p::Win32WindowSystem& real() { return real_; }

  private:
    p::Win32WindowSystem real_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace tessora;
    bool fullscreen = false;
    bool mode_given = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "fullscreen") == 0 || std::strcmp(argv[i], "windowed") == 0) {
            fullscreen = argv[i][0] == 'f';
            mode_given = true;
        } else if (std::strcmp(argv[i], "--refuse-depth") == 0 && i + 1 < argc) {
            g_filter.refused.push_back(static_cast<std::uint32_t>(std::atoi(argv[++i])));
        } else {
            mode_given = false;
            break;
        }
    }
    if (!mode_given) {
        std::fprintf(stderr, "usage: vostik_probe fullscreen|windowed [--refuse-depth N]...\n");
        return 3;
    }
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    std::vector<std::uint32_t> frame(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool right = x >= kWidth / 2;
            const bool bottom = y >= kHeight / 2;
            frame[y * kWidth + x] =
                bottom ? (right ? 0x00FFFFFFu : 0x000000FFu) : (right ? 0x0000FF00u : 0x00FF0000u);
        }
    }

    FilteredWindowSystem windows;
    p::install_window_system(&windows);
    p::Win32Desktop desktop(windows.real());
    const std::int32_t opened = vostik_open("vostik probe", kWidth, kHeight, fullscreen ? 1 : 0);
    p::Point client{0, 0};
    windows.client_to_screen(vostik_state().window, &client);
    std::printf("open=%d depth=%u client=%d,%d\n", opened,
                vostik_state().pixel_format.rgb_bit_count, client.x, client.y);
    std::fflush(stdout);
    std::int32_t code = 2;
    if (opened != 0) {
        while (!desktop.key_pressed(p::Key::escape)) vostik_present(frame.data());
        code = 0;
    }
    vostik_close();
    p::install_window_system(nullptr);
    g_filter.device.reset();
    return code;
}
