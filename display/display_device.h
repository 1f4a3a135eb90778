// The display system's objects (device, surface, clipper) as abstract interfaces; vostik calls
// them, backends implement them (platform/win32/win32_display_device.h over DirectDraw, and
// tests/support/scripted_display_device.h).
//
// Lifetime: the objects are reference-counted in spirit but every backend here hands out one
// reference per object. The device owns everything it created; release() of a surface or clipper
// gives it up, release() of the device gives up the device and everything it still holds. No call
// may follow a release() on the same object. All calls run on the program's single thread; a
// backend may deliver window messages (activation) to the window procedure from inside any of them.
#pragma once

#include "display/display_types.h"
#include "display/window_system_types.h"

namespace tessora::platform {

// Keeps blits into the primary surface inside one window's visible area.
class Clipper {
  public:
    // Binds the clipper to `window`. flags: 0.
    virtual Result set_window(std::uint32_t flags, WindowHandle window) = 0;
    // Gives up the caller's reference. Returns the references left (0 here).
    virtual std::uint32_t release() = 0;

  protected:
    ~Clipper() = default;
};

// A block of pixels: the screen (primary), a back buffer of a flip chain, or an off-screen surface.
class Surface {
  public:
    // The surface attached to this one that has every capability in `caps` (e.g. the back buffer of
    // a flip chain). The result is owned by the chain.
    virtual Result get_attached_surface(std::uint32_t caps, Surface** attached) = 0;
    // Fills `format`, whose size the caller has set to kPixelFormatSize.
    virtual Result get_pixel_format(PixelFormat* format) = 0;
    // Attaches `clipper` (not owned) to this surface; blits into it are then clipped to the
    // clipper's window.
    virtual Result set_clipper(Clipper* clipper) = 0;
    // kOk while the surface's memory is there; kErrorSurfaceLost once it is gone (until restore()).
    virtual Result is_lost() = 0;
    // Gives a lost surface memory again (the contents are undefined). A primary that heads a flip
    // chain restores the whole chain.
    virtual Result restore() = 0;
    // Locks the whole surface (`area` must be null) for direct writes; fills desc->surface, pitch,
    // width, height and pixel_format. desc->size must be kSurfaceDescSize. flags: kLockWait. The
    // memory belongs to the surface and may be written until unlock(); nothing may be assumed about
    // its old contents.
    virtual Result lock(const Rect* area, SurfaceDesc* desc, std::uint32_t flags) = 0;
    // Ends the lock; `address` is the desc->surface that lock() gave.
    virtual Result unlock(void* address) = 0;
    // Primary of a flip chain: shows the back buffer (the buffers trade places). `target` must be
    // null. flags: kFlipWait (wait until the display can take the request).
    virtual Result flip(Surface* target, std::uint32_t flags) = 0;
    // Copies `source_area` of `source` onto `dest` (screen coordinates for the primary), scaled to
    // its size and clipped by the attached clipper. flags: kBlitWait.
    virtual Result blit(const Rect* dest, Surface* source, const Rect* source_area,
                        std::uint32_t flags) = 0;
    // Gives up the caller's reference. Releasing the primary of a flip chain releases its back
    // buffer.
    virtual std::uint32_t release() = 0;

  protected:
    ~Surface() = default;
};

// The display device: display mode, cooperation with other programs, creation of surfaces and
// clippers.
class DisplayDevice {
  public:
    // Switches the display to width x height at `bits_per_pixel`; kErrorInvalidMode when not
    // offered.
    virtual Result set_display_mode(std::uint32_t width, std::uint32_t height,
                                    std::uint32_t bits_per_pixel) = 0;
    // Binds the device to `window`: kCooperativeFullscreen | kCooperativeExclusive or
    // kCooperativeNormal.
    virtual Result set_cooperative_level(WindowHandle window, std::uint32_t flags) = 0;
    // Creates a surface from `desc` (size kSurfaceDescSize). *surface is owned by the device.
    virtual Result create_surface(const SurfaceDesc& desc, Surface** surface) = 0;
    // Creates a clipper (flags 0). *clipper is owned by the device.
    virtual Result create_clipper(std::uint32_t flags, Clipper** clipper) = 0;
    // Gives up the device and everything it made; the desktop's display mode comes back.
    virtual std::uint32_t release() = 0;

  protected:
    ~DisplayDevice() = default;
};

// The display system's entry point, found by name in its library: creates the device for
// `driver_id` (null: the active display). `outer` must be null. On success *device is the caller's
// reference.
using DisplayCreateFunction = Result (*)(const void* driver_id, DisplayDevice** device,
                                         void* outer);

}  // namespace tessora::platform
