// Dialog templates with degenerate control geometry (negative sizes, boxes thinner than their
// bevel): painting stays inside the client area.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/sdl/dialog_controller.h"

namespace tessora::testing {
namespace {

class NoText final : public platform::TextPainter {
  public:
    std::int32_t text_width(std::string_view) const override { return 0; }
    std::int32_t text_height() const override { return 0; }
    void draw_text(std::uint32_t*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, std::string_view, std::uint32_t) const override {}
};

DialogItem item(std::uint32_t style, std::int16_t x, std::int16_t y, std::int16_t cx,
                std::int16_t cy, std::uint32_t id) {
    DialogItem i;
    i.style = style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.id = id;
    i.window_class = DialogName{true, kDialogClassButton, {}};
    return i;
}

TEST(DialogGeometry, DegenerateControlsPaintOnlyInsideTheClientArea) {
    constexpr std::uint32_t kGuard = 0x5A5A5A5Au;
    DialogTemplate t;
    t.cx = 100;
    t.cy = 40;
    t.items = {
        item(0x50010003, 2, 2, 40, 2,
             1000),  // a check box 3 pixels high: its box is thinner than its bevel
        item(0x50010003, 2, 10, 40, 0, 1001),   // and one of no height at all
        item(0x50010000, 50, 5, -30, 12, 1),    // a push button of negative width
        item(0x50010000, 60, 20, 2, -8, 2),     // and of negative height
        item(0x50010001, 90, 30, 400, 400, 3),  // one reaching far past the client area
        item(0x50010000, -200, -200, 4, 4, 4),  // one wholly outside it
    };
    platform::DialogController dialog(t, nullptr, 0);
    dialog.start();
    const std::int32_t w = dialog.client_width();
    const std::int32_t h = dialog.client_height();
    const std::int32_t pitch = w + 16;
    // Guard rows above and below, guard columns to the right of every row.
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h + 2), kGuard);
    std::uint32_t* client = pixels.data() + pitch;
    for (const bool focus_cycle : {false, true}) {
        if (focus_cycle) {
            for (int i = 0; i < 8; ++i)
                dialog.key_tab(false);   // every control takes its turn at the focus
            dialog.mouse_down({10, 5});  // and one is held pressed
        }
        dialog.paint(client, pitch, NoText{});
        for (std::int32_t x = 0; x < pitch; ++x) {
            ASSERT_EQ(pixels[static_cast<std::size_t>(x)], kGuard) << "row above, x " << x;
            ASSERT_EQ(pixels[static_cast<std::size_t>(h + 1) * pitch + x], kGuard)
                << "row below, x " << x;
        }
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = w; x < pitch; ++x) {
                ASSERT_EQ(client[static_cast<std::size_t>(y) * pitch + x], kGuard)
                    << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace tessora::testing
