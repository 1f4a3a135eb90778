// The scripted backend's display device, surfaces and clipper: real memory, scripted failures,
// every call recorded.
#include "tests/support/scripted_display_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessora::platform {

namespace {

// Plays a display device with its surfaces and clipper in ordinary memory, recording a call before
// deciding its result so that refused calls show up too. The device owns the buffers, surfaces and
// clippers it makes and hands out bare pointers; releasing one of them is only recorded. A
// flipping chain needs the cooperative level and the display mode set first, after which
// create_surface links a front and a back surface. Lock exposes a surface's bytes and flip
// exchanges the buffers of the pair. The device can mark its surfaces lost or outdated, which
// changes what later calls on them answer.
std::string rect_text(const Rect* rect) {
    if (rect == nullptr) return "null";
    return scripted_format("%d,%d,%d,%d", rect->left, rect->top, rect->right, rect->bottom);
}

}  // namespace

// ---------------------------------------------------------------- clipper

Result ScriptedClipper::set_window(std::uint32_t flags, WindowHandle window) {
    window_ = window;
    system_.record(
        scripted_format("clipper.set_window(%u, %s)", flags, scripted_window_name(window).c_str()));
    return kOk;
}

std::uint32_t ScriptedClipper::release() {
    system_.record("clipper.release");
    return 0;
}

// ---------------------------------------------------------------- surface

Result ScriptedSurface::get_attached_surface(std::uint32_t caps, Surface** attached) {
    system_.record(scripted_format("%s.get_attached_surface(0x%x)", name_.c_str(), caps));
    if (failed(system_.script.attached_result)) return system_.script.attached_result;
    // Only the front of a chain has a partner to hand out. Any caps bit besides the back-buffer
    // one is refused, while a caps of 0 passes.
    if (role_ != Role::chain_front || partner_ == nullptr || (caps & ~kCapsBackBuffer) != 0)
        return kErrorFailed;
    *attached = partner_;
    return kOk;
}

Result ScriptedSurface::get_pixel_format(PixelFormat* format) {
    system_.record(scripted_format("%s.get_pixel_format(size=%u)", name_.c_str(), format->size));
    // The caller must fill in size before the call; a mismatch leaves the rest of the format
    // untouched.
    if (format->size != kPixelFormatSize) return kErrorInvalidParams;
    *format = format_;
    return kOk;
}

// The clipper is recorded but not kept, so it has no influence on later blits.
Result ScriptedSurface::set_clipper(Clipper* clipper) {
    system_.record(
        scripted_format("%s.set_clipper(%s)", name_.c_str(), clipper ? "clipper" : "null"));
    return kOk;
}

Result ScriptedSurface::is_lost() {
    // A quiet system only drops the record; the answer is the same either way.
    if (!system_.quiet()) system_.record(name_ + ".is_lost");
    return lost_ ? kErrorSurfaceLost : kOk;
}

Result ScriptedSurface::restore() {
    system_.record(name_ + ".restore");
    if (stale_) return kErrorWrongMode;  // stays lost: only a new surface fits the new mode
    lost_ = false;
    // Restoring the front brings its back surface along, whereas restoring the back alone leaves
    // the front lost.
    if (role_ == Role::chain_front && partner_ != nullptr) partner_->lost_ = false;
    return kOk;
}

Result ScriptedSurface::lock(const Rect* area, SurfaceDesc* desc, std::uint32_t flags) {
    if (!system_.quiet()) {
        system_.record(scripted_format("%s.lock(%s, size=%u, flags=%u)", name_.c_str(),
                                       rect_text(area).c_str(), desc->size, flags));
    }
    // The order of the checks decides which error is seen: a scripted failure comes first, then
    // bad arguments, then loss. Locking part of a lost surface therefore reports invalid
    // parameters, not the loss.
    if (failed(system_.script.lock_result)) return system_.script.lock_result;
    if (desc->size != kSurfaceDescSize || area != nullptr || locked_) return kErrorInvalidParams;
    if (lost_) return kErrorSurfaceLost;
    // The windowed primary is created without a buffer, so it has nothing to lock.
    if (memory_ == nullptr) return kErrorFailed;
    locked_ = true;
    desc->flags = kDescHeight | kDescWidth | kDescPitch | kDescPixelFormat;
    desc->width = memory_->width;
    desc->height = memory_->height;
    // The pitch includes the script's padding and can exceed width times bytes per pixel, so
    // callers must step from row to row by it.
    desc->pitch = memory_->pitch;
    desc->surface = memory_->bytes.data();
    desc->pixel_format = format_;
    return kOk;
}

Result ScriptedSurface::unlock(void* address) {
    if (!system_.quiet()) system_.record(name_ + ".unlock");
    // Only the address that lock gave out, the start of the buffer, is accepted. A refused unlock
    // leaves the surface locked.
    if (!locked_ || memory_ == nullptr || address != memory_->bytes.data())
        return kErrorInvalidParams;
    locked_ = false;
    return kOk;
}

Result ScriptedSurface::flip(Surface* target, std::uint32_t flags) {
    if (!system_.quiet()) {
        system_.record(scripted_format("%s.flip(%s, flags=%u)", name_.c_str(),
                                       target ? "target" : "null", flags));
    }
    if (role_ != Role::chain_front || partner_ == nullptr || target != nullptr) return kErrorFailed;
    if (lost_) return kErrorSurfaceLost;
    // While the back is locked the caller still holds a pointer into its buffer, so the exchange
    // is refused.
    if (partner_->locked_) return kErrorFailed;
    // Only the pointers change places and no pixels are copied. The back then holds what the front
    // showed before, not the frame just drawn.
    std::swap(memory_, partner_->memory_);
    return kOk;
}

Result ScriptedSurface::blit(const Rect* dest, Surface* source, const Rect* source_area,
                             std::uint32_t flags) {
    // The cast is unchecked, so source must be null or a ScriptedSurface.
    const auto* from = static_cast<ScriptedSurface*>(source);
    if (!system_.quiet()) {
        system_.record(scripted_format("%s.blit(%s <- %s %s, flags=0x%x)", name_.c_str(),
                                       rect_text(dest).c_str(), from ? from->name_.c_str() : "null",
                                       rect_text(source_area).c_str(), flags));
    }
    // Staleness is tested before loss, so a surface that is both reports the wrong mode. No pixels
    // move even on success.
    if (stale_ || (from != nullptr && from->stale_)) return kErrorWrongMode;
    if (lost_ || (from != nullptr && from->lost_)) return kErrorSurfaceLost;
    return kOk;
}

std::uint32_t ScriptedSurface::release() {
    system_.record(name_ + ".release");
    return 0;
}

// ---------------------------------------------------------------- device

Result ScriptedDevice::set_display_mode(std::uint32_t width, std::uint32_t height,
                                        std::uint32_t bits_per_pixel) {
    system_.record(scripted_format("set_display_mode(%u, %u, %u)", width, height, bits_per_pixel));
    const auto& refused = system_.script.refused_depths;
    // A refused depth returns before the fields are set, leaving the earlier mode in force.
    if (std::find(refused.begin(), refused.end(), bits_per_pixel) != refused.end())
        return kErrorInvalidMode;
    mode_width_ = width;
    mode_height_ = height;
    mode_depth_ = bits_per_pixel;
    return kOk;
}

Result ScriptedDevice::set_cooperative_level(WindowHandle window, std::uint32_t flags) {
    system_.record(scripted_format("set_cooperative_level(%s, 0x%x)",
                                   scripted_window_name(window).c_str(), flags));
    if (failed(system_.script.cooperative_result)) return system_.script.cooperative_result;
    // Stored only on success; create_surface consults these flags before it builds a chain.
    cooperative_flags_ = flags;
    return kOk;
}

PixelFormat ScriptedDevice::mode_format() const {
    // The first scripted entry for the current depth wins over the format derived from the depth.
    for (const auto& [depth, format] : system_.script.mode_formats) {
        if (depth == mode_depth_) return format;
    }
    return pixel_format_for_depth(mode_depth_);
}

ScriptedBuffer* ScriptedDevice::new_buffer(std::uint32_t width, std::uint32_t height,
                                           const PixelFormat& format) {
    auto buffer = std::make_unique<ScriptedBuffer>();
    buffer->width = width;
    buffer->height = height;
    // Bits are rounded up to whole bytes: 15 gives (15 + 7) / 8 = 2 and 24 gives 3. A format with
    // 0 bits still gets 1.
    buffer->bytes_per_pixel = std::max<std::uint32_t>(1, (format.rgb_bit_count + 7) / 8);
    // A width of 640 at 4 bytes with 16 bytes of padding gives 2560 + 16 = 2576.
    buffer->pitch =
        static_cast<std::int32_t>(width * buffer->bytes_per_pixel) + system_.script.pitch_padding;
    // Sized by the pitch, so the padding at the end of each row exists and carries the fill as
    // well.
    buffer->bytes.assign(static_cast<std::size_t>(buffer->pitch) * height, kScriptedFill);
    buffers_.push_back(std::move(buffer));
    // The buffer is a separate heap object, so this pointer stays valid when buffers_ grows.
    return buffers_.back().get();
}

Result ScriptedDevice::create_surface(const SurfaceDesc& desc, Surface** surface) {
    std::string text = scripted_format("create_surface(size=%u, flags=0x%x, caps=0x%x", desc.size,
                                       desc.flags, desc.caps);
    if (desc.flags & kDescBackBufferCount)
        text += scripted_format(", back_buffers=%u", desc.back_buffer_count);
    if (desc.flags & kDescWidth) text += scripted_format(", width=%u", desc.width);
    if (desc.flags & kDescHeight) text += scripted_format(", height=%u", desc.height);
    system_.record(text + ")");

    // Counted before any check, so refused requests use up a number too. With the script set to 2,
    // the request that brings the count to 2 fails and the next one is judged normally.
    ++surface_creations_;
    if (surface_creations_ == system_.script.failing_surface_creation) return kErrorOutOfMemory;
    if (desc.size != kSurfaceDescSize || (desc.flags & kDescCaps) == 0) return kErrorInvalidParams;

    const bool primary = (desc.caps & kCapsPrimarySurface) != 0;
    // All of these conditions must hold, with exactly one back buffer. A primary that asks for
    // flip or complex but misses another condition falls through to the refusal further down.
    const bool chain = primary && (desc.caps & kCapsFlip) && (desc.caps & kCapsComplex) &&
                       (desc.flags & kDescBackBufferCount) && desc.back_buffer_count == 1;
    if (chain) {
        const std::uint32_t exclusive = kCooperativeFullscreen | kCooperativeExclusive;
        // Both cooperative flags are required, and a depth of 0 counts as no mode set. The mode
        // also supplies the size of both surfaces, so desc's width and height play no part.
        if ((cooperative_flags_ & exclusive) != exclusive || mode_depth_ == 0)
            return kErrorNoExclusiveMode;
        const PixelFormat format = mode_format();
        auto front = std::make_unique<ScriptedSurface>(
            system_, ScriptedSurface::Role::chain_front, "primary",
            new_buffer(mode_width_, mode_height_, format), format);
        auto back = std::make_unique<ScriptedSurface>(
            system_, ScriptedSurface::Role::chain_back, "back",
            new_buffer(mode_width_, mode_height_, format), format);
        // The links are needed in both directions: the front reaches its partner to attach, flip
        // and restore, and the back must know its front.
        front->link(back.get());
        back->link(front.get());
        *surface = front.get();
        // The move passes on ownership only; the surface stays where it is, so the pointer already
        // handed out remains good.
        surfaces_.push_back(std::move(front));
        surfaces_.push_back(std::move(back));
        return kOk;
    }
    if (primary) {
        if (desc.caps & (kCapsFlip | kCapsComplex)) return kErrorInvalidParams;
        auto screen =
            std::make_unique<ScriptedSurface>(system_, ScriptedSurface::Role::screen, "primary",
                                              nullptr, system_.script.desktop_format);
        *surface = screen.get();
        surfaces_.push_back(std::move(screen));
        return kOk;
    }
    if ((desc.caps & kCapsOffscreenPlain) && (desc.flags & kDescWidth) &&
        (desc.flags & kDescHeight) && desc.width > 0 && desc.height > 0) {
        // Offscreen surfaces take the desktop's format, not that of a display mode set earlier.
        const PixelFormat format = system_.script.desktop_format;
        auto offscreen = std::make_unique<ScriptedSurface>(
            system_, ScriptedSurface::Role::offscreen, "offscreen",
            new_buffer(desc.width, desc.height, format), format);
        *surface = offscreen.get();
        surfaces_.push_back(std::move(offscreen));
        return kOk;
    }
    return kErrorInvalidParams;
}

Result ScriptedDevice::create_clipper(std::uint32_t flags, Clipper** clipper) {
    system_.record(scripted_format("create_clipper(%u)", flags));
    clippers_.push_back(std::make_unique<ScriptedClipper>(system_));
    *clipper = clippers_.back().get();
    return kOk;
}

std::uint32_t ScriptedDevice::release() {
    system_.record("device.release");
    released_ = true;
    return 0;
}

void ScriptedDevice::lose_surfaces() {
    // Released surfaces are reached too, because release() does not take them off the list.
    for (auto& surface : surfaces_) surface->lose();
}

void ScriptedDevice::outdate_surfaces(bool lost) {
    for (auto& surface : surfaces_) surface->outdate(lost);
}

const ScriptedSurface* ScriptedDevice::find(ScriptedSurface::Role role) const {
    // Searched from the newest back, so after surfaces have been created again the latest one with
    // the role is returned.
    for (auto it = surfaces_.rbegin(); it != surfaces_.rend(); ++it) {
        if ((*it)->role() == role) return it->get();
    }
    return nullptr;
}

}  // namespace tessora::platform
