// libFuzzer target: arbitrary bytes as a dialog template, through parse_dialog_template and a
// DialogController fed input and painted.
//
// Input layout: byte 0 holds flags, byte 1 the length k (0..31) of an input script, then k script
// bytes, then the template bytes.
//   flags bit 0: paint with the intro's bitmap font (FontTextPainter) instead of a plain painter;
//   flags bits 1-2: the dialog procedure: the launcher's, none, or one that ends the dialog on
//                   its first command;
// Script byte: low 3 bits the action (Enter, Esc, Space, Tab, Shift+Tab, a click on a control's
// centre, a press and release at a point of the byte's choosing, a close request), high 5 bits
// its argument; the dialog is painted after every action. The template is parsed from a buffer
// of exactly its size (AddressSanitizer sees any read beyond it) and painted into a buffer whose
// rows have a guard gap, checked afterwards, and which is itself exactly as large as needed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "assets/embedded_images.h"
#include "assets/pcx.h"
#include "assets/stream.h"
#include "driver/font_text_painter.h"
#include "driver/launcher.h"
#include "driver/options.h"
#include "font/bitmap_font.h"
#include "platform/sdl/dialog_controller.h"
#include "resources/dialog_template.h"

namespace {

using tessora::platform::DialogController;

constexpr std::int32_t kGuard = 3;  // pixels after each painted row
constexpr std::uint32_t kCanary = 0xA5A5A5A5u;
constexpr std::int64_t kMaxPaintPixels = 1 << 20;  // larger dialogs are handled but not painted

// Fills the text's box (7 pixels per character, 12 rows), clipped, checking every write.
class BoxPainter final : public tessora::platform::TextPainter {
  public:
    std::int32_t text_width(std::string_view text) const override {
        return static_cast<std::int32_t>(text.size()) * 7;
    }
    std::int32_t text_height() const override { return 12; }
    void draw_text(std::uint32_t* pixels, std::int32_t pitch, std::int32_t width,
                   std::int32_t height, std::int32_t x, std::int32_t y, std::string_view text,
                   std::uint32_t colour) const override {
        const std::int64_t right = static_cast<std::int64_t>(x) + text_width(text);
        for (std::int64_t py = y; py < static_cast<std::int64_t>(y) + text_height(); ++py) {
            if (py < 0 || py >= height) continue;
            for (std::int64_t px = x; px < right; ++px) {
                if (px < 0 || px >= width) continue;
                pixels[py * pitch + px] = colour;
            }
        }
    }
};

// The intro's font, prepared once.
struct Font {
    Font() {
        tessora::Stream* stream = tessora::open_memory_stream(tessora::embedded_font_strip,
                                                              tessora::kEmbeddedFontStripSize);
        tessora::decode_pcx(stream, 600, 19, strip.data());
        delete stream;
        font.set_dimensions(640, 480, 600, 19);
        font.init(strip.data());
    }
    std::vector<std::int32_t> strip = std::vector<std::int32_t>(600 * 19);
    tessora::BitmapFont font;
};

bool end_on_first_command(tessora::platform::Dialog* dialog, std::uint32_t message,
                          tessora::platform::WParam wparam, tessora::platform::LParam) {
    if (message == tessora::platform::kMessageCommand)
        dialog->end_dialog(static_cast<std::intptr_t>(wparam & 0xFFFF));
    return message == tessora::platform::kMessageInitDialog;
}

void paint(const DialogController& dialog, const tessora::platform::TextPainter& painter) {
    const std::int32_t w = dialog.client_width();
    const std::int32_t h = dialog.client_height();
    if (w < 1 || h < 1) __builtin_trap();
    if (static_cast<std::int64_t>(w) * h > kMaxPaintPixels) return;
    const std::int32_t pitch = w + kGuard;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h),
                                      kCanary);
    dialog.paint(pixels.data(), pitch, painter);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = w; x < pitch; ++x) {
            if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                       static_cast<std::size_t>(x)] != kCanary) {
                __builtin_trap();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Font font;
    static const BoxPainter box_painter;
    static const tessora::FontTextPainter font_painter(font.font, font.strip.data());
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t script_size = data[1] & 31u;
    if (size < 2 + script_size) return 0;
    const std::uint8_t* script = data + 2;
    const std::vector<std::uint8_t> bytes(data + 2 + script_size, data + size);

    tessora::DialogTemplate parsed;
    if (!tessora::parse_dialog_template(bytes.empty() ? nullptr : bytes.data(), bytes.size(),
                                        parsed))
        return 0;
    if (parsed.items.size() > tessora::kMaxDialogItems) __builtin_trap();

    tessora::platform::DialogProcedure procedure = nullptr;
    switch ((flags >> 1) & 3u) {
        case 0:
            procedure = tessora::launcher_dialog_proc;
            break;
        case 1:
            procedure = nullptr;
            break;
        default:
            procedure = end_on_first_command;
            break;
    }
    tessora::intro_options() = tessora::IntroOptions{};
    const tessora::platform::TextPainter& painter =
        (flags & 1u) != 0 ? static_cast<const tessora::platform::TextPainter&>(font_painter)
                          : box_painter;

    DialogController dialog(parsed, procedure, 0);
    if (dialog.controls().size() != parsed.items.size()) __builtin_trap();
    dialog.start();
    paint(dialog, painter);
    for (std::size_t i = 0; i < script_size && !dialog.ended(); ++i) {
        const std::uint8_t action = script[i] & 7u;
        const std::uint8_t argument = script[i] >> 3;
        switch (action) {
            case 0:
                dialog.key_enter();
                break;
            case 1:
                dialog.key_escape();
                break;
            case 2:
                dialog.key_space();
                break;
            case 3:
                dialog.key_tab(false);
                break;
            case 4:
                dialog.key_tab(true);
                break;
            case 5: {
                const auto& controls = dialog.controls();
                if (controls.empty()) break;
                const tessora::platform::Rect r = controls[argument % controls.size()].rect;
                const tessora::platform::Point centre{
                    static_cast<std::int32_t>((static_cast<std::int64_t>(r.left) + r.right) / 2),
                    static_cast<std::int32_t>((static_cast<std::int64_t>(r.top) + r.bottom) / 2)};
                dialog.mouse_down(centre);
                paint(dialog, painter);
                dialog.mouse_up(centre);
                break;
            }
            case 6: {
                const tessora::platform::Point p{(argument & 7) * dialog.client_width() / 7,
                                                 (argument >> 3) * dialog.client_height() / 3};
                dialog.mouse_down(p);
                dialog.mouse_up(p);
                break;
            }
            default:
                dialog.close_request();
                break;
        }
        const std::int32_t focus = dialog.focus();
        if (focus < -1 || focus >= static_cast<std::int32_t>(dialog.controls().size()))
            __builtin_trap();
        paint(dialog, painter);
    }
    return 0;
}
