// The web backend's display device: 32-bit surfaces in the module's memory, drawn onto the stage canvas and paced.
#include "platform/web_display_device.h"

#include "platform/web_page.h"
#include "platform/web_window_system.h"

namespace tessora::platform {

// Swaps the red and blue bytes of each word and sets the top byte to 255, because bytes R, G, B, A
// read as a little-endian word have red lowest. For example 0x00112233 becomes 0xFF332211, which
// memory holds as 11 22 33 FF. Both buffers need room for count words; a count of 0 touches
// neither.
void frame_to_canvas(std::uint32_t* rgba, const std::uint32_t* frame, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = frame[i];
        rgba[i] = 0xFF000000u | (v & 0xFFu) << 16 | (v & 0xFF00u) | (v >> 16 & 0xFFu);
    }
}

Result WebClipper::set_window(std::uint32_t flags, WindowHandle window) {
    if (flags != 0) return kErrorInvalidParams;
    window_ = window;
    return kOk;
}

// Only a chain's back buffer and an off-screen surface get memory. The two primary roles keep
// pixels_ empty, and lock and blit test that emptiness to refuse them.
WebSurface::WebSurface(Role role, std::uint32_t width, std::uint32_t height)
    : role_(role), width_(width), height_(height) {
    if (role == Role::chain_back || role == Role::offscreen) {
        pixels_.assign(static_cast<std::size_t>(width) * height, 0u);
        // Starts as opaque black and has as many words as pixels_, so show() can convert into it
        // without resizing.
        rgba_.assign(pixels_.size(), 0xFF000000u);
    }
}

// Only the front of a linked flip chain answers, and only when a back buffer is asked for. The
// caller gets a borrowed pointer: the device's surfaces_ owns both buffers. On failure *attached
// is left as it was.
Result WebSurface::get_attached_surface(std::uint32_t caps, Surface** attached) {
    if (attached == nullptr) return kErrorInvalidParams;
    if (role_ != Role::chain_front || (caps & kCapsBackBuffer) == 0 || partner_ == nullptr)
        return kErrorFailed;
    *attached = partner_;
    return kOk;
}

// The caller must fill in size beforehand; the answer is 32 bits for every role, primaries
// included.
Result WebSurface::get_pixel_format(PixelFormat* format) {
    if (format == nullptr || format->size != kPixelFormatSize) return kErrorInvalidParams;
    *format = pixel_format_for_depth(32);
    return kOk;
}

// Accepted on the plain primary alone. The clipper is not kept, since blit draws the whole source
// whatever the window covers.
Result WebSurface::set_clipper(Clipper*) {
    return role_ == Role::screen ? kOk : kErrorInvalidParams;
}

// Locks the whole surface only: a sub-area is refused. The caller sets desc->size first, and a
// refused call leaves desc untouched.
Result WebSurface::lock(const Rect* area, SurfaceDesc* desc, std::uint32_t) {
    if (area != nullptr || desc == nullptr || desc->size != kSurfaceDescSize) {
        return kErrorInvalidParams;
    }
    // A second lock fails until unlock has released the first.
    if (pixels_.empty() || locked_) return kErrorFailed;  // primaries stand for the canvas
    locked_ = true;
    desc->flags = kDescCaps | kDescHeight | kDescWidth | kDescPitch | kDescPixelFormat;
    desc->width = width_;
    desc->height = height_;
    // Bytes from one row to the next, without padding: 640 pixels give 2560.
    desc->pitch = static_cast<std::int32_t>(width_ * 4);
    // This address stays valid after unlock too, as pixels_ is not resized once constructed.
    desc->surface = pixels_.data();
    desc->pixel_format = pixel_format_for_depth(32);
    return kOk;
}

// The address must be the one lock handed out; with any other the surface stays locked.
Result WebSurface::unlock(void* address) {
    if (!locked_ || address != pixels_.data()) return kErrorInvalidParams;
    locked_ = false;
    return kOk;
}

// Converts into rgba_ rather than in place, so the frame words in pixels_ are unchanged when the
// surface is locked again. The present call suspends the module, so flip and blit return only when
// the next pass is due.
void WebSurface::show() {
    frame_to_canvas(rgba_.data(), pixels_.data(), pixels_.size());
    tessora_page_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()),
                         static_cast<int>(width_), static_cast<int>(height_));
}

// Called on the front buffer, but it is the partner's memory that is drawn. Naming a target is
// refused, as the chain has just one back buffer.
Result WebSurface::flip(Surface* target, std::uint32_t) {
    if (target != nullptr || role_ != Role::chain_front || partner_ == nullptr)
        return kErrorInvalidParams;
    // The buffers trade places only in name: the canvas keeps what was drawn, and the back
    // buffer is rewritten whole before every flip.
    partner_->show();
    return kOk;
}

// Both rectangles and the flags are ignored. The source must be a surface of this backend, as the
// cast does not check it, and must have memory of its own, so a primary cannot be a source.
Result WebSurface::blit(const Rect*, Surface* source, const Rect*, std::uint32_t) {
    auto* from = static_cast<WebSurface*>(source);
    if (role_ != Role::screen || from == nullptr || from->pixels_.empty())
        return kErrorInvalidParams;
    // The stage scales the whole source to the window itself.
    from->show();
    return kOk;
}

// Only records the size, which the next flip chain takes for its buffers; surfaces already created
// keep theirs.
Result WebDisplayDevice::set_display_mode(std::uint32_t width, std::uint32_t height,
                                          std::uint32_t bits_per_pixel) {
    if (width == 0 || height == 0 || bits_per_pixel != 32) return kErrorInvalidMode;
    mode_width_ = width;
    mode_height_ = height;
    return kOk;
}

// Must come before a primary surface is created: create_surface fails while window_ is none.
Result WebDisplayDevice::set_cooperative_level(WindowHandle window, std::uint32_t) {
    if (window == WindowHandle::none) return kErrorInvalidParams;
    window_ = window;
    return kOk;
}

// Clears *surface before choosing a kind, so a refusal after that leaves null. The primary flag is
// tested first and wins over the off-screen one. Surfaces stay owned by the device and live until
// it is destroyed.
Result WebDisplayDevice::create_surface(const SurfaceDesc& desc, Surface** surface) {
    if (surface == nullptr || desc.size != kSurfaceDescSize) return kErrorInvalidParams;
    *surface = nullptr;
    if (desc.caps & kCapsPrimarySurface) {
        if (window_ == WindowHandle::none) return kErrorFailed;
        if (desc.caps & kCapsFlip) {
            // Testing the width is enough, since set_display_mode stores both sizes together and
            // refuses zeros.
            if (mode_width_ == 0 || desc.back_buffer_count != 1) return kErrorInvalidParams;
            auto front = std::make_unique<WebSurface>(WebSurface::Role::chain_front, mode_width_,
                                                      mode_height_);
            auto back = std::make_unique<WebSurface>(WebSurface::Role::chain_back, mode_width_,
                                                     mode_height_);
            // The raw links survive the moves below: moving a unique_ptr, or growing surfaces_,
            // leaves the surface itself where it is.
            front->link(back.get());
            back->link(front.get());
            *surface = front.get();
            surfaces_.push_back(std::move(front));
            surfaces_.push_back(std::move(back));
            return kOk;
        }
        auto screen = std::make_unique<WebSurface>(WebSurface::Role::screen, 0, 0);
        *surface = screen.get();
        surfaces_.push_back(std::move(screen));
        return kOk;
    }
    // Both size flags must be set, as width and height count only when flagged.
    if ((desc.caps & kCapsOffscreenPlain) && (desc.flags & kDescWidth) &&
        (desc.flags & kDescHeight) && desc.width > 0 && desc.height > 0) {
        auto offscreen =
            std::make_unique<WebSurface>(WebSurface::Role::offscreen, desc.width, desc.height);
        *surface = offscreen.get();
        surfaces_.push_back(std::move(offscreen));
        return kOk;
    }
    return kErrorInvalidParams;
}

Result WebDisplayDevice::create_clipper(std::uint32_t flags, Clipper** clipper) {
    if (clipper == nullptr || flags != 0) return kErrorInvalidParams;
    clippers_.push_back(std::make_unique<WebClipper>());
    *clipper = clippers_.back().get();
    return kOk;
}

// Every surface and clipper handed out goes with the device, so their pointers must not be used
// afterwards. Nothing here may touch a member after the call.
std::uint32_t WebDisplayDevice::release() {
    system_.drop_device();  // destroys this object
    return 0;
}

}  // namespace tessora::platform
