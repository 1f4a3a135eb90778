// The web backend's display device, surfaces and clipper; internal to the web backend (see web_window_system.h for the behaviour).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window_system.h"

namespace tessora::platform {

class WebWindowSystem;

class WebClipper final : public Clipper {
  public:
    Result set_window(std::uint32_t flags, WindowHandle window) override;
    std::uint32_t release() override { return 0; }

  private:
    WindowHandle window_ = WindowHandle::none;
};

class WebSurface final : public Surface {
  public:
    enum class Role { chain_front, chain_back, screen, offscreen };

    // Back buffers and off-screen surfaces get width x height words of memory here.
    WebSurface(Role role, std::uint32_t width, std::uint32_t height);

    Result get_attached_surface(std::uint32_t caps, Surface** attached) override;
    Result get_pixel_format(PixelFormat* format) override;
    Result set_clipper(Clipper* clipper) override;
    Result is_lost() override { return kOk; }
    Result restore() override { return kOk; }
    Result lock(const Rect* area, SurfaceDesc* desc, std::uint32_t flags) override;
    Result unlock(void* address) override;
    Result flip(Surface* target, std::uint32_t flags) override;
    Result blit(const Rect* dest, Surface* source, const Rect* source_area,
                std::uint32_t flags) override;
    std::uint32_t release() override { return 0; }

    void link(WebSurface* partner) { partner_ = partner; }

  private:
    // Draws this surface's memory onto the stage and waits for the next pass's turn.
    void show();

    Role role_;
    std::uint32_t width_;                // pixels
    std::uint32_t height_;               // rows
    std::vector<std::uint32_t> pixels_;  // 0x00RRGGBB words, row-major; empty for primaries
    std::vector<std::uint32_t> rgba_;    // the same as canvas bytes R, G, B, 255; made when shown
    WebSurface* partner_ = nullptr;      // the other buffer of a flip chain
    bool locked_ = false;
};

class WebDisplayDevice final : public DisplayDevice {
  public:
    explicit WebDisplayDevice(WebWindowSystem& system) : system_(system) {}

    Result set_display_mode(std::uint32_t width, std::uint32_t height,
                            std::uint32_t bits_per_pixel) override;
    Result set_cooperative_level(WindowHandle window, std::uint32_t flags) override;
    Result create_surface(const SurfaceDesc& desc, Surface** surface) override;
    Result create_clipper(std::uint32_t flags, Clipper** clipper) override;
    std::uint32_t release() override;

  private:
    WebWindowSystem& system_;
    std::uint32_t mode_width_ = 0;  // 0: no mode set
    std::uint32_t mode_height_ = 0;
    WindowHandle window_ = WindowHandle::none;
    std::vector<std::unique_ptr<WebSurface>> surfaces_;
    std::vector<std::unique_ptr<WebClipper>> clippers_;
};

// Converts `count` frame words 0x00RRGGBB (top byte ignored) to canvas pixels: bytes R, G, B, 255
// in memory order, written as little-endian words.
void frame_to_canvas(std::uint32_t* rgba, const std::uint32_t* frame, std::size_t count);

}  // namespace tessora::platform
