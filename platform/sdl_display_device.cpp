// The SDL backend's display device: renderer, streaming-texture surfaces, letterboxed flip, stretched blit.
#include "platform/sdl_display_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/letterbox.h"

namespace tessora::platform {

// Shows frames written by the program through one SDL renderer. set_cooperative_level binds a
// window and creates the renderer, which create_surface requires; a flip chain also needs a
// display mode set beforehand. Pixels go from lock into a streaming texture and, once unlocked,
// reach the window through flip (letterboxed back buffer) or blit (off-screen surface stretched
// onto the screen surface). Both end in present, which also delivers pending events, so window
// procedures can run inside them. The device owns its surfaces and clippers until it is destroyed;
// surfaces marked lost refuse work until restore.
std::uint32_t sdl_format_for_depth(std::uint32_t depth) {
    switch (depth) {
        case 32:
            return SDL_PIXELFORMAT_XRGB8888;  // the frame's top byte is not alpha
        case 24:
            return SDL_PIXELFORMAT_BGR24;  // bytes in memory: blue, green, red
        case 16:
            return SDL_PIXELFORMAT_RGB565;
        case 15:
            return SDL_PIXELFORMAT_RGB555;
        default:
            return SDL_PIXELFORMAT_UNKNOWN;
    }
}

namespace {

// The depth a desktop of SDL format `format` stands for: 32, 24, 16, 15 or its bit count.
std::uint32_t depth_of(std::uint32_t format) {
    // The byte size is tested first because SDL counts just the meaningful bits: XRGB8888 reports
    // 24 bits in 4 bytes and must give 32 here. RGB565 and RGB555 take 2 bytes and fall through to
    // 16 and 15.
    if (SDL_BYTESPERPIXEL(format) == 4) return 32;
    if (SDL_BYTESPERPIXEL(format) == 3) return 24;
    return SDL_BITSPERPIXEL(format);
}

}  // namespace

// ---------------------------------------------------------------- clipper

Result SdlClipper::set_window(std::uint32_t flags, WindowHandle window) {
    if (flags != 0) return kErrorInvalidParams;
    // The handle is kept unresolved; blit looks it up on each call, so a window destroyed in the
    // meantime gives an error there.
    window_ = window;
    return kOk;
}

// ---------------------------------------------------------------- surface

SdlSurface::~SdlSurface() {
    drop_texture();
}

// Replaces a texture already held. On failure (no renderer, a depth without an SDL format, or
// SDL's refusal) the surface is left without a texture, which lock, flip and blit test for.
bool SdlSurface::make_texture() {
    drop_texture();
    if (device_.renderer() == nullptr) return false;
    const std::uint32_t format = sdl_format_for_depth(format_.rgb_bit_count);
    if (format == SDL_PIXELFORMAT_UNKNOWN) return false;
    texture_ = SDL_CreateTexture(device_.renderer(), format, SDL_TEXTUREACCESS_STREAMING,
                                 static_cast<int>(width_), static_cast<int>(height_));
    if (texture_ == nullptr) return false;
    // Without blending a copy overwrites its target, so no value in the frame can let the cleared
    // background show through.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    // Nearest scaling keeps pixel edges hard: at double size each frame pixel becomes a 2 by 2
    // block.
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return true;
}

// Must run while the renderer still exists, because SDL frees a renderer's textures along with it
// and texture_ would dangle. A second call finds null and does nothing.
void SdlSurface::drop_texture() {
    if (texture_ != nullptr) {
        if (locked_) SDL_UnlockTexture(texture_);
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    locked_ = false;
}

Result SdlSurface::get_attached_surface(std::uint32_t caps, Surface** attached) {
    // A request for any capability besides the back buffer is refused; caps of 0 passes.
    if (role_ != Role::chain_front || partner_ == nullptr || (caps & ~kCapsBackBuffer) != 0)
        return kErrorFailed;
    *attached = partner_;
    return kOk;
}

Result SdlSurface::get_pixel_format(PixelFormat* format) {
    // The caller fills in the size first; a mismatch is refused before anything is written to its
    // structure.
    if (format->size != kPixelFormatSize) return kErrorInvalidParams;
    *format = format_;
    return kOk;
}

Result SdlSurface::set_clipper(Clipper* clipper) {
    // The cast relies on the clipper having come from this backend's create_clipper. Null is
    // accepted and makes blit use the device's own window.
    clipper_ = static_cast<SdlClipper*>(clipper);
    return kOk;
}

Result SdlSurface::is_lost() {
    if (released_) return kErrorSurfaceLost;
    return lost_ ? kErrorSurfaceLost : kOk;
}

// Rebuilds storage, not contents: the caller must draw the frame again. Front buffers and screen
// surfaces have no texture, so for them clearing the flag is enough. If the texture cannot be
// made, the surface stays lost and a later call can try again.
Result SdlSurface::restore() {
    if (released_) return kErrorFailed;
    Result result = kOk;
    if (lost_ && (role_ == Role::chain_back || role_ == Role::offscreen)) {
        if (!make_texture()) result = kErrorOutOfMemory;
    }
    if (!failed(result)) lost_ = false;
    // Restoring the front buffer also restores a lost back buffer, but not the other way round. If
    // the partner fails, its error is returned although the front's own flag is already clear;
    // flip still refuses, since it checks both.
    if (role_ == Role::chain_front && partner_ != nullptr && partner_->lost_) {
        const Result partner = partner_->restore();
        if (failed(partner)) result = partner;
    }
    return result;
}

Result SdlSurface::lock(const Rect* area, SurfaceDesc* desc, std::uint32_t) {
    if (desc->size != kSurfaceDescSize || area != nullptr || locked_) return kErrorInvalidParams;
    // Tested before the missing texture, because losing the window drops textures too: the caller
    // then learns to call restore instead of getting kErrorNotImplemented.
    if (lost_ || released_) return kErrorSurfaceLost;
    if (texture_ == nullptr) return kErrorNotImplemented;  // the screen cannot be written directly
    void* pixels = nullptr;
    int pitch = 0;
    // SDL gives write-only memory here, which need not hold the previous frame, so the caller has
    // to fill the whole surface.
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return kErrorFailed;
    locked_ = true;
    desc->flags = kDescHeight | kDescWidth | kDescPitch | kDescPixelFormat;
    desc->width = width_;
    desc->height = height_;
    // Rows must be stepped by this value and not by the width: a 640-pixel row at 16 bits holds
    // 1280 bytes, but SDL may space rows further apart.
    desc->pitch = pitch;
    desc->surface = pixels;
    desc->pixel_format = format_;
    return kOk;
}

// Hands the written pixels to SDL; until then flip and blit refuse the surface. The address is
// ignored because a surface has at most one lock.
Result SdlSurface::unlock(void*) {
    if (!locked_ || texture_ == nullptr) return kErrorInvalidParams;
    SDL_UnlockTexture(texture_);
    locked_ = false;
    return kOk;
}

// Nothing is swapped: the back buffer's texture is copied to the window, so the same back surface
// is locked again for the next frame. With a single back buffer there is no target to choose,
// hence the null requirement.
Result SdlSurface::flip(Surface* target, std::uint32_t) {
    if (role_ != Role::chain_front || partner_ == nullptr || target != nullptr) return kErrorFailed;
    if (lost_ || partner_->lost_ || released_) return kErrorSurfaceLost;
    SDL_Renderer* renderer = device_.renderer();
    if (renderer == nullptr || partner_->texture_ == nullptr || partner_->locked_)
        return kErrorFailed;
    int output_width = 0;
    int output_height = 0;
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    // The clear paints the bars around the picture, and it is needed for each frame because SDL
    // leaves the drawing buffer undefined after a present.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (output_width > 0 && output_height > 0) {
        const Rect fit =
            letterbox_rect(output_width, output_height, static_cast<std::int32_t>(width_),
                           static_cast<std::int32_t>(height_));
        // Converts edges to SDL's position and size: left 240 and right 1680 become x 240 and
        // width 1440.
        const SDL_Rect dest{fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top};
        SDL_RenderCopy(renderer, partner_->texture_, nullptr, &dest);
    }
    // Comes last because event delivery inside present may close the window and drop the renderer
    // used above.
    device_.present();
    return kOk;
}

Result SdlSurface::blit(const Rect* dest, Surface* source, const Rect* source_area, std::uint32_t) {
    auto* from = static_cast<SdlSurface*>(source);
    if (role_ != Role::screen || from == nullptr || dest == nullptr) return kErrorNotImplemented;
    if (lost_ || from->lost_ || released_) return kErrorSurfaceLost;
    SDL_Renderer* renderer = device_.renderer();
    if (renderer == nullptr || from->texture_ == nullptr || from->locked_) return kErrorFailed;
    // A clipper's window supplies the position and size for the mapping below; the drawing goes
    // through the device's renderer in either case.
    const WindowHandle window = clipper_ != nullptr ? clipper_->window() : device_.window();
    SDL_Window* sdl = device_.system().sdl_window(window);
    if (sdl == nullptr) return kErrorFailed;

    // Screen coordinates to the window's client area, then to the renderer's pixels (high-DPI outputs).
    int window_x = 0;
    int window_y = 0;
    int window_width = 0;
    int window_height = 0;
    int output_width = 0;
    int output_height = 0;
    SDL_GetWindowPosition(sdl, &window_x, &window_y);
    SDL_GetWindowSize(sdl, &window_width, &window_height);
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    // This also keeps the divisions in scale away from zero.
    if (window_width <= 0 || window_height <= 0) return kOk;  // nothing visible to draw into
    // The product is formed in 64 bits so that large coordinates cannot overflow; the quotient is
    // cut toward zero.
    const auto scale = [](int value, int to, int from_size) {
        return static_cast<int>(std::int64_t{value} * to / from_size);
    };
    // With the window at x 100, 800 units wide and 1600 output pixels, a dest->left of 300 gives
    // (300 - 100) * 1600 / 800 = 400. Edges are scaled rather than widths, so rectangles that
    // share an edge still share it after rounding.
    const int left = scale(dest->left - window_x, output_width, window_width);
    const int top = scale(dest->top - window_y, output_height, window_height);
    const int right = scale(dest->right - window_x, output_width, window_width);
    const int bottom = scale(dest->bottom - window_y, output_height, window_height);
    const SDL_Rect to{left, top, right - left, bottom - top};
    SDL_Rect area{0, 0, static_cast<int>(from->width_), static_cast<int>(from->height_)};
    if (source_area != nullptr) {
        area = SDL_Rect{source_area->left, source_area->top, source_area->right - source_area->left,
                        source_area->bottom - source_area->top};
    }
    // The whole output is cleared, so each blit makes a complete frame: whatever an earlier blit
    // drew outside this rectangle is gone.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, from->texture_, &area, &to);
    device_.present();
    return kOk;
}

// There is no reference count. The object stays in the device's list, so pointers to it remain
// valid until the device goes, but it can no longer be restored. Releasing the front buffer takes
// the back buffer with it.
std::uint32_t SdlSurface::release() {
    released_ = true;
    drop_texture();
    if (role_ == Role::chain_front && partner_ != nullptr) {
        partner_->released_ = true;
        partner_->drop_texture();
    }
    return 0;
}

// ---------------------------------------------------------------- device

SdlDisplayDevice::~SdlDisplayDevice() {
    drop_renderer();
}

void SdlDisplayDevice::drop_renderer() {
    // Textures go first; the surfaces themselves survive with a null texture.
    for (auto& surface : surfaces_) surface->drop_texture();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

Result SdlDisplayDevice::set_display_mode(std::uint32_t width, std::uint32_t height,
                                          std::uint32_t bits_per_pixel) {
    const auto& offered = system_.options().offered_depths;
    if (width == 0 || height == 0 ||
        sdl_format_for_depth(bits_per_pixel) == SDL_PIXELFORMAT_UNKNOWN ||
        std::find(offered.begin(), offered.end(), bits_per_pixel) == offered.end()) {
        return kErrorInvalidMode;
    }
    // The mode is just recorded: the monitor is not switched, and existing surfaces keep their
    // size. The next flip chain takes these values.
    mode_width_ = width;
    mode_height_ = height;
    mode_depth_ = bits_per_pixel;
    return kOk;
}

Result SdlDisplayDevice::set_cooperative_level(WindowHandle window, std::uint32_t flags) {
    SDL_Window* sdl = system_.sdl_window(window);
    if (sdl == nullptr) return kErrorInvalidParams;
    const std::uint32_t exclusive = kCooperativeFullscreen | kCooperativeExclusive;
    // Fullscreen and exclusive must come together; one of them alone is refused unless normal is
    // also set.
    if ((flags & exclusive) != exclusive && (flags & kCooperativeNormal) == 0)
        return kErrorInvalidParams;
    // The renderer belongs to one window, so a repeated call may change the level but not the
    // window, until forget_window has dropped the renderer.
    if (renderer_ != nullptr && window != window_)
        return kErrorFailed;  // already bound to another window
    // SDL_WINDOW_FULLSCREEN_DESKTOP consists of two bits, one shared with SDL_WINDOW_FULLSCREEN,
    // so the whole mask is compared and not tested for nonzero.
    if ((flags & exclusive) == exclusive &&
        (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) !=
            SDL_WINDOW_FULLSCREEN_DESKTOP) {
        if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return kErrorFailed;
    }
    if (renderer_ == nullptr) {
        const bool vsync = system_.options().vsync;
        renderer_ = SDL_CreateRenderer(sdl, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr) return kErrorFailed;
    }
    // Stored before events are delivered, so that a close handled during delivery is recognised by
    // forget_window.
    window_ = window;
    cooperative_flags_ = flags;
    system_.dispatch_events(false);
    return kOk;
}

PixelFormat SdlDisplayDevice::desktop_format() const {
    std::uint32_t depth = system_.options().windowed_depth;
    // A windowed_depth of 0 means use the depth of the display showing the window, or 32 if SDL
    // cannot tell.
    if (depth == 0) {
        SDL_DisplayMode mode{};
        int display = 0;
        if (SDL_Window* sdl = system_.sdl_window(window_))
            display = std::max(0, SDL_GetWindowDisplayIndex(sdl));
        depth = SDL_GetDesktopDisplayMode(display, &mode) == 0 ? depth_of(mode.format) : 32;
    }
    return pixel_format_for_depth(depth);
}

Result SdlDisplayDevice::create_surface(const SurfaceDesc& desc, Surface** surface) {
    if (desc.size != kSurfaceDescSize || (desc.flags & kDescCaps) == 0) return kErrorInvalidParams;
    if (renderer_ == nullptr) return kErrorNoExclusiveMode;  // no cooperative level yet
    const bool primary = (desc.caps & kCapsPrimarySurface) != 0;
    // A primary surface missing one of these conditions is no chain; if it still asks for flip or
    // complex, the next branch refuses it.
    const bool chain = primary && (desc.caps & kCapsFlip) && (desc.caps & kCapsComplex) &&
                       (desc.flags & kDescBackBufferCount) && desc.back_buffer_count == 1;
    if (chain) {
        const std::uint32_t exclusive = kCooperativeFullscreen | kCooperativeExclusive;
        if ((cooperative_flags_ & exclusive) != exclusive || mode_depth_ == 0)
            return kErrorNoExclusiveMode;
        const PixelFormat format = pixel_format_for_depth(mode_depth_);
        auto front = std::make_unique<SdlSurface>(*this, SdlSurface::Role::chain_front, mode_width_,
                                                  mode_height_, format);
        auto back = std::make_unique<SdlSurface>(*this, SdlSurface::Role::chain_back, mode_width_,
                                                 mode_height_, format);
        // Checked before anything is linked or stored, so a failure leaves the device's list as it
        // was.
        if (!back->make_texture()) return kErrorOutOfMemory;
        // The raw links survive the moves below, since moving a unique_ptr does not move the
        // surface.
        front->link(back.get());
        back->link(front.get());
        *surface = front.get();
        surfaces_.push_back(std::move(front));
        surfaces_.push_back(std::move(back));
        return kOk;
    }
    if (primary) {
        if (desc.caps & (kCapsFlip | kCapsComplex)) return kErrorInvalidParams;
        int width = 0;
        int height = 0;
        if (SDL_Window* sdl = system_.sdl_window(window_)) SDL_GetWindowSize(sdl, &width, &height);
        // A screen surface gets no texture: it is a blit target and cannot be locked.
        auto screen = std::make_unique<SdlSurface>(
            *this, SdlSurface::Role::screen, static_cast<std::uint32_t>(width),
            static_cast<std::uint32_t>(height), desktop_format());
        *surface = screen.get();
        surfaces_.push_back(std::move(screen));
        return kOk;
    }
    if ((desc.caps & kCapsOffscreenPlain) && (desc.flags & kDescWidth) &&
        (desc.flags & kDescHeight) && desc.width > 0 && desc.height > 0) {
        // The surface takes the desktop's format whatever format desc carries, so callers must
        // read the actual one from lock or get_pixel_format.
        auto offscreen = std::make_unique<SdlSurface>(*this, SdlSurface::Role::offscreen,
                                                      desc.width, desc.height, desktop_format());
        if (!offscreen->make_texture()) return kErrorOutOfMemory;
        *surface = offscreen.get();
        surfaces_.push_back(std::move(offscreen));
        return kOk;
    }
    return kErrorInvalidParams;
}

Result SdlDisplayDevice::create_clipper(std::uint32_t flags, Clipper** clipper) {
    if (flags != 0) return kErrorInvalidParams;
    clippers_.push_back(std::make_unique<SdlClipper>());
    *clipper = clippers_.back().get();
    return kOk;
}

std::uint32_t SdlDisplayDevice::release() {
    // The call below ends this object's life, so no member may be read after it.
    SdlWindowSystem& system = system_;
    system.drop_device();  // destroys this object
    return 0;
}

void SdlDisplayDevice::present() {
    if (renderer_ == nullptr) return;
    SDL_RenderPresent(renderer_);
    // Passing false means expose events taken here produce no paint message.
    system_.dispatch_events(false);
}

void SdlDisplayDevice::lose_surfaces() {
    for (auto& surface : surfaces_) surface->lose();
}

void SdlDisplayDevice::forget_window(WindowHandle window) {
    if (window != window_) return;
    // The renderer has to go before its window does; destroy_window calls this method first for
    // that reason. Clearing window_ afterwards lets set_cooperative_level bind another window, and
    // restore can then rebuild the textures.
    drop_renderer();
    lose_surfaces();
    window_ = WindowHandle::none;
}

}  // namespace tessora::platform
