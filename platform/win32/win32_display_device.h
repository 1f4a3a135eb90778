// The Win32 backend's display device, surfaces and clipper over DirectDraw; made by
// Win32WindowSystem (see win32_window_system.h).
//
// Each object wraps one DirectDraw interface of the first version (IDirectDraw, IDirectDrawSurface,
// IDirectDrawClipper) and forwards every call to it, results unchanged. The flags and capability
// bits of display_types.h are DirectDraw's own and pass through as they are. What the adapter
// translates:
// - The surface description: the portable SurfaceDesc (whose size field must say kSurfaceDescSize)
// is
//   copied field by field into a DDSURFACEDESC whose dwSize is that structure's size on this
//   platform (108 bytes for 32-bit programs, 120 for 64-bit ones; DirectDraw refuses any other),
//   and back.
// - Rectangles, window handles and the pixel format, field by field.
//
// Ownership: the device owns every wrapper it hands out. release() of a surface or clipper releases
// the DirectDraw interface; a surface first releases the references that get_attached_surface took
// on the surfaces attached to it (the back buffer of a flip chain), which die with it (releasing
// them afterwards made Wine's DirectDraw call into freed memory); release() of the device releases
// every interface the program has not released (the back buffer found with get_attached_surface,
// the off-screen surface, the clipper), then the DirectDraw object, and destroys all wrappers.
#pragma once

#include <windows.h>
#include <ddraw.h>

#include <memory>
#include <vector>

#include "display/display_device.h"

namespace tessora::platform {

class Win32WindowSystem;
class Win32DisplayDevice;

class Win32Clipper final : public Clipper {
  public:
    explicit Win32Clipper(IDirectDrawClipper* clipper) : clipper_(clipper) {}
    Result set_window(std::uint32_t flags, WindowHandle window) override;
    std::uint32_t release() override;
    IDirectDrawClipper* get() const { return clipper_; }

  private:
    IDirectDrawClipper* clipper_;  // null once released
};

class Win32Surface final : public Surface {
  public:
    Win32Surface(Win32DisplayDevice& device, IDirectDrawSurface* surface)
        : device_(device), surface_(surface) {}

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
    IDirectDrawSurface* get() const { return surface_; }

  private:
    Win32DisplayDevice& device_;
    IDirectDrawSurface* surface_;          // null once released
    std::vector<Win32Surface*> attached_;  // found with get_attached_surface; owned by the device
};

class Win32DisplayDevice final : public DisplayDevice {
  public:
    // Takes over the caller's reference on `direct_draw`.
    Win32DisplayDevice(Win32WindowSystem& system, IDirectDraw* direct_draw)
        : system_(system), direct_draw_(direct_draw) {}
    ~Win32DisplayDevice();
    Win32DisplayDevice(const Win32DisplayDevice&) = delete;
    Win32DisplayDevice& operator=(const Win32DisplayDevice&) = delete;

    Result set_display_mode(std::uint32_t width, std::uint32_t height,
                            std::uint32_t bits_per_pixel) override;
    Result set_cooperative_level(WindowHandle window, std::uint32_t flags) override;
    Result create_surface(const SurfaceDesc& desc, Surface** surface) override;
    Result create_clipper(std::uint32_t flags, Clipper** clipper) override;
    std::uint32_t release() override;

    // Wraps an interface the device now owns a reference on.
    Win32Surface* adopt(IDirectDrawSurface* surface);

    // For the pacing (Win32WindowSystem::pace_frame): whether a flip succeeded since the previous
    // call (and forgets it), and the display's refresh rate in Hz as DirectDraw reports it for the
    // current mode (asked once per mode; 0 when it cannot tell).
    bool take_flipped();
    std::uint32_t refresh_hz();
    void note_flip() { flipped_ = true; }

  private:
    void release_all();

    Win32WindowSystem& system_;
    IDirectDraw* direct_draw_;  // null once released
    std::vector<std::unique_ptr<Win32Surface>> surfaces_;
    std::vector<std::unique_ptr<Win32Clipper>> clippers_;
    bool flipped_ = false;          // a flip succeeded since take_flipped() last asked
    bool refresh_known_ = false;    // refresh_hz_ was asked for the current mode
    std::uint32_t refresh_hz_ = 0;  // Hz; 0: not reported
};

// The DirectDraw description of `desc` (dwSize: this platform's size), and back. Pure copies.
DDSURFACEDESC to_ddraw(const SurfaceDesc& desc);
void from_ddraw(const DDSURFACEDESC& from, SurfaceDesc* to);

}  // namespace tessora::platform
