// The SDL backend's display device, surfaces and clipper; internal to the SDL backend (see sdl_window_system.h for the behaviour).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl_window_system.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tessora::platform {

class SdlDisplayDevice;

class SdlClipper final : public Clipper {
  public:
    Result set_window(std::uint32_t flags, WindowHandle window) override;
    std::uint32_t release() override { return 0; }
    WindowHandle window() const { return window_; }

  private:
    WindowHandle window_ = WindowHandle::none;
};

class SdlSurface final : public Surface {
  public:
    enum class Role { chain_front, chain_back, screen, offscreen };

    SdlSurface(SdlDisplayDevice& device, Role role, std::uint32_t width, std::uint32_t height,
               PixelFormat format)
        : device_(device), role_(role), width_(width), height_(height), format_(format) {}
    ~SdlSurface();
    SdlSurface(const SdlSurface&) = delete;
    SdlSurface& operator=(const SdlSurface&) = delete;

    Result get_attached_surface(std::uint32_t caps, Surface** attached) override;
    Result get_pixel_format(PixelFormat* format) override;
    Result set_clipper(Clipper* clipper) override;
    Result is_lost() override;
    Result restore() override;
    Result lock(const Rect* area, SurfaceDesc* desc, std::uint32_t flags) override;
    Result unlock(void* address) override;
    Result flip(Surface* target, std::uint32_t flags) override;
    Result blit(const Rect* dest, Surface* source, const Rect* source_area,
                std::uint32_t flags) override;
    std::uint32_t release() override;

    // Makes the streaming texture (back buffers and off-screen surfaces); false when SDL refuses.
    bool make_texture();
    void drop_texture();
    void link(SdlSurface* partner) { partner_ = partner; }
    void lose() { lost_ = true; }

  private:
    SdlDisplayDevice& device_;
    Role role_;
    std::uint32_t width_;   // pixels
    std::uint32_t height_;  // rows
    PixelFormat format_;
    SDL_Texture* texture_ = nullptr;  // owned; back buffers and off-screen surfaces only
    SdlSurface* partner_ = nullptr;   // the other buffer of a flip chain
    SdlClipper* clipper_ = nullptr;   // not owned
    bool lost_ = false;
    bool locked_ = false;
    bool released_ = false;
};

class SdlDisplayDevice final : public DisplayDevice {
  public:
    explicit SdlDisplayDevice(SdlWindowSystem& system) : system_(system) {}
    ~SdlDisplayDevice();
    SdlDisplayDevice(const SdlDisplayDevice&) = delete;
    SdlDisplayDevice& operator=(const SdlDisplayDevice&) = delete;

    Result set_display_mode(std::uint32_t width, std::uint32_t height,
                            std::uint32_t bits_per_pixel) override;
    Result set_cooperative_level(WindowHandle window, std::uint32_t flags) override;
    Result create_surface(const SurfaceDesc& desc, Surface** surface) override;
    Result create_clipper(std::uint32_t flags, Clipper** clipper) override;
    std::uint32_t release() override;

    SDL_Renderer* renderer() const { return renderer_; }
    WindowHandle window() const { return window_; }
    SdlWindowSystem& system() const { return system_; }
    // Presents what has been drawn (with vsync), then delivers pending events. The pacing is
    // SdlWindowSystem::pace_frame's.
    void present();
    void lose_surfaces();
    // `window` is being destroyed: drops the renderer and the textures if they belong to it.
    void forget_window(WindowHandle window);

  private:
    PixelFormat desktop_format() const;
    void drop_renderer();

    SdlWindowSystem& system_;
    std::uint32_t mode_width_ = 0;
    std::uint32_t mode_height_ = 0;
    std::uint32_t mode_depth_ = 0;  // 0: no mode set
    std::uint32_t cooperative_flags_ = 0;
    WindowHandle window_ = WindowHandle::none;
    SDL_Renderer* renderer_ = nullptr;  // owned
    std::vector<std::unique_ptr<SdlSurface>> surfaces_;
    std::vector<std::unique_ptr<SdlClipper>> clippers_;
};

// SDL's pixel format for a surface depth (32, 24, 16, 15); 0 (unknown) for any other.
std::uint32_t sdl_format_for_depth(std::uint32_t depth);

}  // namespace tessora::platform
