// The Win32 backend's display device: DirectDraw's device, surfaces and clipper behind the platform
// interfaces.
#include "platform/win32/win32_display_device.h"

#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_window_system.h"

namespace tessora::platform {

namespace {

// The size written is the portable constant, not f.dwSize. The assertion below proves the two
// structure sizes equal, so a format read here can be passed back through to_ddraw.
PixelFormat from_ddraw(const DDPIXELFORMAT& f) {
    PixelFormat p;
    p.size = kPixelFormatSize;
    p.flags = f.dwFlags;
    p.four_cc = f.dwFourCC;
    p.rgb_bit_count = f.dwRGBBitCount;
    p.red_mask = f.dwRBitMask;
    p.green_mask = f.dwGBitMask;
    p.blue_mask = f.dwBBitMask;
    p.alpha_mask = f.dwRGBAlphaBitMask;
    return p;
}

DDPIXELFORMAT to_ddraw(const PixelFormat& p) {
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    f.dwFlags = p.flags;
    f.dwFourCC = p.four_cc;
    f.dwRGBBitCount = p.rgb_bit_count;
    f.dwRBitMask = p.red_mask;
    f.dwGBitMask = p.green_mask;
    f.dwBBitMask = p.blue_mask;
    f.dwRGBAlphaBitMask = p.alpha_mask;
    return f;
}

// One constant serves both 32-bit and 64-bit builds because the format holds no pointer. The
// surface description does hold one, so its size needs the check by platform that follows.
static_assert(sizeof(DDPIXELFORMAT) == kPixelFormatSize);
// The description's size differs by platform; the portable one always says kSurfaceDescSize.
static_assert(sizeof(DDSURFACEDESC) == (sizeof(void*) == 8 ? 120 : kSurfaceDescSize));
// The flags of the description and its capabilities pass through unchanged.
static_assert(kDescCaps == DDSD_CAPS && kDescHeight == DDSD_HEIGHT && kDescWidth == DDSD_WIDTH &&
              kDescPitch == DDSD_PITCH && kDescBackBufferCount == DDSD_BACKBUFFERCOUNT &&
              kDescPixelFormat == DDSD_PIXELFORMAT);
static_assert(kCapsBackBuffer == DDSCAPS_BACKBUFFER && kCapsComplex == DDSCAPS_COMPLEX &&
              kCapsFlip == DDSCAPS_FLIP && kCapsOffscreenPlain == DDSCAPS_OFFSCREENPLAIN &&
              kCapsPrimarySurface == DDSCAPS_PRIMARYSURFACE &&
              kCapsVideoMemory == DDSCAPS_VIDEOMEMORY);
// The cooperative level, lock, flip and blit flags are handed to DirectDraw as plain numbers too,
// so a changed constant must stop the build here.
static_assert(kCooperativeFullscreen == DDSCL_FULLSCREEN && kCooperativeNormal == DDSCL_NORMAL &&
              kCooperativeExclusive == DDSCL_EXCLUSIVE);
static_assert(kLockWait == DDLOCK_WAIT && kFlipWait == DDFLIP_WAIT && kBlitWait == DDBLT_WAIT);
static_assert(kPixelFormatRgb == DDPF_RGB);
// Results come back to the caller as DirectDraw gave them. A caller can only recognise a lost
// surface or a wrong mode if these codes have the same values.
static_assert(kErrorSurfaceLost == static_cast<Result>(DDERR_SURFACELOST));
static_assert(kErrorWrongMode == static_cast<Result>(DDERR_WRONGMODE));

}  // namespace

// desc.size is not looked at here; create_surface checks it before calling.
DDSURFACEDESC to_ddraw(const SurfaceDesc& desc) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = desc.flags;
    d.dwHeight = desc.height;
    d.dwWidth = desc.width;
    d.lPitch = desc.pitch;
    d.dwBackBufferCount = desc.back_buffer_count;
    d.lpSurface = desc.surface;
    // Without the flag the nested format stays all zero, its dwSize included.
    if (desc.flags & kDescPixelFormat) d.ddpfPixelFormat = to_ddraw(desc.pixel_format);
    d.ddsCaps.dwCaps = desc.caps;
    return d;
}

// Leaves to->size as it was. Lock has already checked it, and the caller can use the same
// description for the next lock.
void from_ddraw(const DDSURFACEDESC& from, SurfaceDesc* to) {
    to->flags = from.dwFlags;
    to->height = from.dwHeight;
    to->width = from.dwWidth;
    to->pitch = from.lPitch;
    to->back_buffer_count = from.dwBackBufferCount;
    to->surface = from.lpSurface;
    to->pixel_format = from_ddraw(from.ddpfPixelFormat);
    to->caps = from.ddsCaps.dwCaps;
}

// ---------------------------------------------------------------- clipper

Result Win32Clipper::set_window(std::uint32_t flags, WindowHandle window) {
    // The wrapper outlives its interface: after release() the object still exists in the device's
    // list, so a late call gets an error here instead of going through a null pointer.
    if (clipper_ == nullptr) return kErrorFailed;
    return clipper_->SetHWnd(flags, to_hwnd(window));
}

// Returns the count DirectDraw reports, and 0 on a repeated call. Clearing the pointer is what
// lets release_all go over clippers the program has already released.
std::uint32_t Win32Clipper::release() {
    if (clipper_ == nullptr) return 0;
    const ULONG left = clipper_->Release();
    clipper_ = nullptr;
    return left;
}

// ---------------------------------------------------------------- surface

Result Win32Surface::get_attached_surface(std::uint32_t caps, Surface** attached) {
    if (surface_ == nullptr) return kErrorFailed;
    DDSCAPS wanted{};
    wanted.dwCaps = caps;
    IDirectDrawSurface* found = nullptr;
    const Result result = surface_->GetAttachedSurface(&wanted, &found);
    if (!failed(result) && found != nullptr) {
        // DirectDraw added a reference for the surface it found, and the new wrapper takes it
        // over. Asking twice for the same back buffer makes two wrappers with one reference each,
        // both recorded here so that release() gives both back. On failure *attached is not
        // written.
        Win32Surface* wrapper = device_.adopt(found);
        attached_.push_back(wrapper);
        *attached = wrapper;
    }
    return result;
}

Result Win32Surface::get_pixel_format(PixelFormat* format) {
    if (surface_ == nullptr) return kErrorFailed;
    if (format->size != kPixelFormatSize) return kErrorInvalidParams;
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    const Result result = surface_->GetPixelFormat(&f);
    if (!failed(result)) *format = from_ddraw(f);
    return result;
}

Result Win32Surface::set_clipper(Clipper* clipper) {
    if (surface_ == nullptr) return kErrorFailed;
    // The cast is unchecked: the clipper must come from this backend. Null is passed on as null.
    auto* c = static_cast<Win32Clipper*>(clipper);
    return surface_->SetClipper(c != nullptr ? c->get() : nullptr);
}

Result Win32Surface::is_lost() {
    // A released surface reports itself as lost, where the other calls report a plain failure.
    if (surface_ == nullptr) return kErrorSurfaceLost;
    return surface_->IsLost();
}

Result Win32Surface::restore() {
    if (surface_ == nullptr) return kErrorFailed;
    return surface_->Restore();
}

Result Win32Surface::lock(const Rect* area, SurfaceDesc* desc, std::uint32_t flags) {
    if (surface_ == nullptr) return kErrorFailed;
    if (desc->size != kSurfaceDescSize) return kErrorInvalidParams;
    RECT r{};
    if (area != nullptr) r = to_rect(*area);
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    // A null area must reach DirectDraw as null, meaning the whole surface; the zeroed r would be
    // an empty rectangle.
    const Result result = surface_->Lock(area != nullptr ? &r : nullptr, &d, flags, nullptr);
    // On failure the caller's description stays untouched, so its address and pitch mean something
    // only after a successful result.
    if (!failed(result)) from_ddraw(d, desc);
    return result;
}

Result Win32Surface::unlock(void* address) {
    if (surface_ == nullptr) return kErrorFailed;
    return surface_->Unlock(address);
}

Result Win32Surface::flip(Surface* target, std::uint32_t flags) {
    if (surface_ == nullptr) return kErrorFailed;
    auto* t = static_cast<Win32Surface*>(target);
    const Result result = surface_->Flip(t != nullptr ? t->get() : nullptr, flags);
    // Only a flip that succeeded counts for the pacing; take_flipped reads and clears this mark.
    if (!failed(result)) device_.note_flip();
    return result;
}

Result Win32Surface::blit(const Rect* dest, Surface* source, const Rect* source_area,
                          std::uint32_t flags) {
    if (surface_ == nullptr) return kErrorFailed;
    auto* s = static_cast<Win32Surface*>(source);
    RECT d{};
    RECT a{};
    if (dest != nullptr) d = to_rect(*dest);
    if (source_area != nullptr) a = to_rect(*source_area);
    // As in lock, a missing rectangle is passed as null and not as the zeroed local one.
    return surface_->Blt(dest != nullptr ? &d : nullptr, s != nullptr ? s->get() : nullptr,
                         source_area != nullptr ? &a : nullptr, flags, nullptr);
}

std::uint32_t Win32Surface::release() {
    if (surface_ == nullptr) return 0;
    // These pointers are still valid even if the program released the back buffer itself: the
    // device keeps the wrapper, and its second release() just returns 0.
    for (Win32Surface* attached : attached_) attached->release();
    attached_.clear();
    const ULONG left = surface_->Release();
    surface_ = nullptr;
    return left;
}

// ---------------------------------------------------------------- device

Win32DisplayDevice::~Win32DisplayDevice() {
    // The wrappers have no destructor that releases anything, so this must run before the member
    // lists destroy them.
    release_all();
}

// Held by unique_ptr so that the address stays the same when the vector grows; callers and
// attached_ keep plain pointers. A wrapper stays in the list, even once released, until the device
// is destroyed.
Win32Surface* Win32DisplayDevice::adopt(IDirectDrawSurface* surface) {
    surfaces_.push_back(std::make_unique<Win32Surface>(*this, surface));
    return surfaces_.back().get();
}

Result Win32DisplayDevice::set_display_mode(std::uint32_t width, std::uint32_t height,
                                            std::uint32_t bits_per_pixel) {
    if (direct_draw_ == nullptr) return kErrorFailed;
    refresh_known_ = false;  // a new mode may refresh at another rate
    return direct_draw_->SetDisplayMode(width, height, bits_per_pixel);
}

bool Win32DisplayDevice::take_flipped() {
    const bool flipped = flipped_;
    flipped_ = false;
    return flipped;
}

// A failed query is remembered as well: it stores 0 and marks the rate as known, so later calls
// return 0 without asking again until set_display_mode clears the mark.
std::uint32_t Win32DisplayDevice::refresh_hz() {
    if (!refresh_known_ && direct_draw_ != nullptr) {
        DWORD hz = 0;
        refresh_hz_ = failed(direct_draw_->GetMonitorFrequency(&hz)) ? 0 : hz;
        refresh_known_ = true;
    }
    return refresh_hz_;
}

Result Win32DisplayDevice::set_cooperative_level(WindowHandle window, std::uint32_t flags) {
    if (direct_draw_ == nullptr) return kErrorFailed;
    return direct_draw_->SetCooperativeLevel(to_hwnd(window), flags);
}

Result Win32DisplayDevice::create_surface(const SurfaceDesc& desc, Surface** surface) {
    if (direct_draw_ == nullptr) return kErrorFailed;
    if (desc.size != kSurfaceDescSize) return kErrorInvalidParams;
    DDSURFACEDESC d = to_ddraw(desc);
    IDirectDrawSurface* made = nullptr;
    const Result result = direct_draw_->CreateSurface(&d, &made, nullptr);
    // The reference from CreateSurface passes to the wrapper. On failure *surface keeps its old
    // value, so the caller must go by the result.
    if (!failed(result) && made != nullptr) *surface = adopt(made);
    return result;
}

Result Win32DisplayDevice::create_clipper(std::uint32_t flags, Clipper** clipper) {
    if (direct_draw_ == nullptr) return kErrorFailed;
    IDirectDrawClipper* made = nullptr;
    const Result result = direct_draw_->CreateClipper(flags, &made, nullptr);
    if (!failed(result) && made != nullptr) {
        clippers_.push_back(std::make_unique<Win32Clipper>(made));
        *clipper = clippers_.back().get();
    }
    return result;
}

// With a primary at index 0 and its back buffer at index 1, the back buffer's interface goes
// first; the primary then calls release() on that wrapper again, which does nothing, and releases
// its own.
void Win32DisplayDevice::release_all() {
    // Newest first: the back buffer and the off-screen surface go before the primary they belong
    // to.
    for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it) (*it)->release();
    // Clippers follow the surfaces, which may still have one set.
    for (auto& clipper : clippers_) clipper->release();
    if (direct_draw_ != nullptr) {
        // The desktop's own display mode comes back with the object.
        direct_draw_->Release();
        direct_draw_ = nullptr;
    }
}

std::uint32_t Win32DisplayDevice::release() {
    // Taken before the call because system_ is a member and is gone once drop_device returns.
    // After that line no member may be touched, and the caller's pointers to the device, its
    // surfaces and its clippers are all dangling.
    Win32WindowSystem& system = system_;
    system.drop_device();  // destroys this object, which releases what is left
    return 0;
}

}  // namespace tessora::platform
