// Surface-side types of the display seam (pixel format, surface description, flags); used by vostik
// and the display devices under it (platform/win32/win32_display_device.h, the scripted one of the
// tests).
//
// The numeric values are DirectDraw's, so that the backend over it passes them straight through.
#pragma once

#include <cstdint>

namespace tessora::platform {

// Result of a display call, modelled on HRESULT: below zero is a failure, zero or above a success.
using Result = std::int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kErrorNotImplemented =
    static_cast<Result>(0x80004001u);  // operation not offered here
inline constexpr Result kErrorFailed = static_cast<Result>(0x80004005u);  // generic failure
inline constexpr Result kErrorOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kErrorInvalidParams = static_cast<Result>(0x80070057u);
inline constexpr Result kErrorNoAggregation =
    static_cast<Result>(0x80040110u);  // an outer object was given
inline constexpr Result kErrorInvalidMode =
    static_cast<Result>(0x88760078u);  // display mode not offered
inline constexpr Result kErrorNoExclusiveMode =
    static_cast<Result>(0x887600E1u);  // needs the exclusive level
inline constexpr Result kErrorSurfaceLost =
    static_cast<Result>(0x887601C2u);  // surface memory is gone
inline constexpr Result kErrorWrongMode =
    static_cast<Result>(0x8876024Bu);  // made for a display mode that is no longer the desktop's

inline bool failed(Result result) {
    return result < 0;
}

// Pixel format of a surface. Exactly 32 bytes, like the description it stands for.
struct PixelFormat {
    std::uint32_t size = 0;           // must be kPixelFormatSize when a backend fills it
    std::uint32_t flags = 0;          // kPixelFormat* flags
    std::uint32_t four_cc = 0;        // unused here (0)
    std::uint32_t rgb_bit_count = 0;  // bits per pixel: 8, 15, 16, 24 or 32
    std::uint32_t red_mask = 0;       // bits of red within a pixel
    std::uint32_t green_mask = 0;
    std::uint32_t blue_mask = 0;
    std::uint32_t alpha_mask = 0;
    friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};
static_assert(sizeof(PixelFormat) == 32);

inline constexpr std::uint32_t kPixelFormatSize = 32;
inline constexpr std::uint32_t kPixelFormatFourCC = 0x04;
inline constexpr std::uint32_t kPixelFormatPaletteIndexed8 = 0x20;
inline constexpr std::uint32_t kPixelFormatRgb = 0x40;  // the masks describe direct colour

// The usual formats of a display depth: 32 and 24 bits with red in bits 16-23 and blue in the
// lowest byte, 16 bits as 5-6-5, 15 bits as 5-5-5, 8 bits palette-indexed (no kPixelFormatRgb). Any
// other depth gives a format with only size and bit count set.
constexpr PixelFormat pixel_format_for_depth(std::uint32_t depth) {
    PixelFormat f;
    f.size = kPixelFormatSize;
    f.rgb_bit_count = depth;
    switch (depth) {
        case 32:
        case 24:
            f.flags = kPixelFormatRgb;
            f.red_mask = 0x00FF0000u;
            f.green_mask = 0x0000FF00u;
            f.blue_mask = 0x000000FFu;
            break;
        case 16:
            f.flags = kPixelFormatRgb;
            f.red_mask = 0xF800u;
            f.green_mask = 0x07E0u;
            f.blue_mask = 0x001Fu;
            break;
        case 15:
            f.flags = kPixelFormatRgb;
            f.red_mask = 0x7C00u;
            f.green_mask = 0x03E0u;
            f.blue_mask = 0x001Fu;
            break;
        case 8:
            f.flags = kPixelFormatPaletteIndexed8;
            break;
        default:
            break;
    }
    return f;
}

// Description of a surface, given to create_surface and filled in by lock.
struct SurfaceDesc {
    std::uint32_t size = 0;               // must be kSurfaceDescSize
    std::uint32_t flags = 0;              // kDesc* flags: which fields below are valid
    std::uint32_t height = 0;             // rows
    std::uint32_t width = 0;              // pixels per row
    std::int32_t pitch = 0;               // bytes from one row to the next (lock fills it in)
    std::uint32_t back_buffer_count = 0;  // flip chains: buffers behind the front one
    void* surface = nullptr;   // lock fills it in: row 0; owned by the surface, valid until unlock
    PixelFormat pixel_format;  // lock fills it in
    std::uint32_t caps = 0;    // kCaps* flags
};

// The size that marks the first version of the description; devices refuse any other.
inline constexpr std::uint32_t kSurfaceDescSize = 108;

inline constexpr std::uint32_t kDescCaps = 0x0001;
inline constexpr std::uint32_t kDescHeight = 0x0002;
inline constexpr std::uint32_t kDescWidth = 0x0004;
inline constexpr std::uint32_t kDescPitch = 0x0008;
inline constexpr std::uint32_t kDescBackBufferCount = 0x0020;
inline constexpr std::uint32_t kDescPixelFormat = 0x1000;

inline constexpr std::uint32_t kCapsBackBuffer = 0x0004;
inline constexpr std::uint32_t kCapsComplex = 0x0008;
inline constexpr std::uint32_t kCapsFlip = 0x0010;
inline constexpr std::uint32_t kCapsFrontBuffer = 0x0020;
inline constexpr std::uint32_t kCapsOffscreenPlain = 0x0040;
inline constexpr std::uint32_t kCapsPrimarySurface = 0x0200;
inline constexpr std::uint32_t kCapsVideoMemory = 0x4000;

inline constexpr std::uint32_t kCooperativeFullscreen = 0x0001;
inline constexpr std::uint32_t kCooperativeNormal = 0x0008;
inline constexpr std::uint32_t kCooperativeExclusive = 0x0010;

inline constexpr std::uint32_t kLockWait = 0x0001;
inline constexpr std::uint32_t kFlipWait = 0x0001;
inline constexpr std::uint32_t kBlitWait = 0x01000000u;

}  // namespace tessora::platform
