// The behaviour of one modal dialog, apart from any window system: controls, focus, input,
// painting; the SDL port's dialog manager, which the tests' scripted desktop runs too.
//
// A backend (sdl_dialog.cpp, or the scripted desktop in tests) builds a DialogController from a
// parsed template, calls start(), feeds it input until ended(), and shows paint()'s pixels in its
// window. The controller calls the dialog procedure exactly as a desktop dialog manager would:
// kMessageInitDialog first, then kMessageCommand for button clicks, Enter (the focused push button,
// else IDOK), Esc and close requests (IDCANCEL).
//
// Controls understood: push buttons (styles 0 and 1, the latter the default button) and check boxes
// (2, 3 automatic, 5, 6 automatic three-state) of the predefined button class. Other controls are
// laid out and painted as plain frames and never take input.
//
// Geometry: dialog units become pixels with fixed base units (kBaseUnitX x kBaseUnitY pixels per
// character cell, i.e. x * 6 / 4 and y * 12 / 8), chosen so that the 19-pixel bitmap font fits a
// 15-unit button. No scaling for the screen's density.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "port/desktop.h"
#include "port/text_painter.h"
#include "resources/dialog_template.h"

namespace tessora::platform {

inline constexpr std::int32_t kBaseUnitX = 6;   // pixels per 4 horizontal dialog units
inline constexpr std::int32_t kBaseUnitY = 12;  // pixels per 8 vertical dialog units

struct DialogControl {
    enum class Kind { push_button, check_box, other };
    Kind kind = Kind::other;
    std::int32_t id = 0;
    std::uint32_t style = 0;
    Rect rect;  // pixels, relative to the client area
    std::string text;
    std::uint32_t state = kButtonUnchecked;  // check boxes
    bool automatic = false;                  // check boxes that toggle themselves when clicked
    bool three_state = false;
};

class DialogController final : public Dialog {
  public:
    DialogController(const DialogTemplate& dialog_template, DialogProcedure procedure,
                     LParam init_param);

    // Sends kMessageInitDialog and gives the focus to the first control that takes input.
    void start();

    // Input, in client pixels.
    void key_enter();
    void key_escape();
    void key_space();  // clicks the focused button
    void key_tab(bool backwards);
    void mouse_down(Point point);
    void mouse_up(Point point);  // a click when it lands on the control pressed
    void close_request();        // the window system's close box or request

    bool ended() const { return ended_; }
    std::intptr_t result() const { return result_; }
    std::int32_t client_width() const { return width_; }    // pixels
    std::int32_t client_height() const { return height_; }  // pixels
    const std::vector<DialogControl>& controls() const { return controls_; }
    std::int32_t focus() const { return focus_; }  // index into controls(), -1 for none

    // Paints the client area into `pixels` (client_width() x client_height(), rows `pitch` pixels
    // apart).
    void paint(std::uint32_t* pixels, std::int32_t pitch, const TextPainter& painter) const;

    // Dialog
    bool end_dialog(std::intptr_t result) override;
    bool check_button(std::int32_t id, std::uint32_t state) override;
    std::uint32_t button_state(std::int32_t id) override;

  private:
    void click(std::size_t index);
    void command(std::int32_t id);
    std::int32_t control_at(Point point) const;
    DialogControl* find(std::int32_t id);

    std::vector<DialogControl> controls_;
    DialogProcedure procedure_;
    LParam init_param_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t focus_ = -1;
    std::int32_t pressed_ = -1;
    bool ended_ = false;
    std::intptr_t result_ = 0;
};

}  // namespace tessora::platform
