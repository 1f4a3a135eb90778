// The scripted backend's display device, surfaces and clipper; internal to
// scripted_window_system.cpp and scripted_display_device.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scripted_window_system.h"

namespace tessora::platform {

// The format check of scripted_format: GCC's gnu_printf applies the C99 rules (%zu) also where the
// C library's own printf is Microsoft's (mingw-w64, whose printf archetype rejects %zu); clang
// knows no gnu_printf and checks printf by the C99 rules everywhere.
#if defined(__GNUC__) && !defined(__clang__)
#define TESSORA_PRINTF_CHECK(format_index, first_arg) \
    __attribute__((format(gnu_printf, format_index, first_arg)))
#else
#define TESSORA_PRINTF_CHECK(format_index, first_arg) \
    __attribute__((format(printf, format_index, first_arg)))
#endif

// printf-style formatting into a string, for the records.
std::string scripted_format(const char* format, ...) TESSORA_PRINTF_CHECK(1, 2);

class ScriptedClipper final : public Clipper {
  public:
    explicit ScriptedClipper(ScriptedWindowSystem& system) : system_(system) {}
    Result set_window(std::uint32_t flags, WindowHandle window) override;
    std::uint32_t release() override;
    WindowHandle window() const { return window_; }

  private:
    ScriptedWindowSystem& system_;
    WindowHandle window_ = WindowHandle::none;
};

class ScriptedSurface final : public Surface {
  public:
    enum class Role { chain_front, chain_back, screen, offscreen };

    ScriptedSurface(ScriptedWindowSystem& system, Role role, std::string name,
                    ScriptedBuffer* memory, PixelFormat format)
        : system_(system), role_(role), name_(std::move(name)), memory_(memory), format_(format) {}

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

    void link(ScriptedSurface* partner) { partner_ = partner; }
    void lose() { lost_ = true; }
    // Made for a display mode the desktop no longer has: restore() and blit() report
    // kErrorWrongMode.
    void outdate(bool lost) {
        stale_ = true;
        lost_ = lost_ || lost;
    }
    Role role() const { return role_; }
    const std::string& name() const { return name_; }
    ScriptedBuffer* memory() const { return memory_; }

  private:
    ScriptedWindowSystem& system_;
    Role role_;
    std::string name_;        // "primary", "back" or "offscreen", as in the records
    ScriptedBuffer* memory_;  // owned by the device; null for the screen
    PixelFormat format_;
    ScriptedSurface* partner_ = nullptr;  // the other buffer of a flip chain
    bool lost_ = false;
    bool stale_ = false;  // see outdate()
    bool locked_ = false;
};

class ScriptedDevice final : public DisplayDevice {
  public:
    explicit ScriptedDevice(ScriptedWindowSystem& system) : system_(system) {}

    Result set_display_mode(std::uint32_t width, std::uint32_t height,
                            std::uint32_t bits_per_pixel) override;
    Result set_cooperative_level(WindowHandle window, std::uint32_t flags) override;
    Result create_surface(const SurfaceDesc& desc, Surface** surface) override;
    Result create_clipper(std::uint32_t flags, Clipper** clipper) override;
    std::uint32_t release() override;

    bool released() const { return released_; }
    void lose_surfaces();
    void outdate_surfaces(bool lost);
    // The newest surface of `role` (released or not); null when there is none.
    const ScriptedSurface* find(ScriptedSurface::Role role) const;

  private:
    ScriptedBuffer* new_buffer(std::uint32_t width, std::uint32_t height,
                               const PixelFormat& format);
    PixelFormat mode_format() const;

    ScriptedWindowSystem& system_;
    std::uint32_t mode_width_ = 0;
    std::uint32_t mode_height_ = 0;
    std::uint32_t mode_depth_ = 0;  // 0: the desktop's own mode
    std::uint32_t cooperative_flags_ = 0;
    int surface_creations_ = 0;
    bool released_ = false;
    std::vector<std::unique_ptr<ScriptedBuffer>> buffers_;
    std::vector<std::unique_ptr<ScriptedSurface>> surfaces_;
    std::vector<std::unique_ptr<ScriptedClipper>> clippers_;
};

}  // namespace tessora::platform
