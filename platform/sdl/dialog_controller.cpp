// The behaviour of one modal dialog; see dialog_controller.h.
#include "platform/sdl/dialog_controller.h"

#include <algorithm>

namespace tessora::platform {
namespace {

// The low four bits of a button's style hold its type: 0x50010003 & 0x0F is 3, an automatic check
// box.
constexpr std::uint32_t kButtonTypeMask = 0x0F;
constexpr std::uint32_t kStyleDisabled = 0x08000000;

constexpr std::uint32_t kFace = 0x00D4D0C8;  // classic dialog grey
constexpr std::uint32_t kLight = 0x00FFFFFF;
constexpr std::uint32_t kShadow = 0x00808080;
constexpr std::uint32_t kDark = 0x00404040;
constexpr std::uint32_t kInk = 0x00000000;

// Multiplies before dividing so that only the final result is truncated: 50 units are 300 / 4 = 75
// pixels, and 15 vertical units in to_y() are 180 / 8 = 22.
std::int32_t to_x(std::int32_t units) {
    return units * kBaseUnitX / 4;
}
std::int32_t to_y(std::int32_t units) {
    return units * kBaseUnitY / 8;
}

// Right and bottom are exclusive. The rectangle is clipped to the client area first, so callers
// may pass one that hangs over an edge. `pitch` counts pixels, not bytes.
void fill(std::uint32_t* pixels, std::int32_t pitch, std::int32_t width, std::int32_t height,
          Rect r, std::uint32_t colour) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    if (r.left >= r.right) return;  // empty or inverted (a control narrower than its bevel)
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::fill(pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.left,
                  pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.right, colour);
    }
}

// A one-pixel frame: `top_left` on the top and left edges, `bottom_right` on the others.
void frame(std::uint32_t* pixels, std::int32_t pitch, std::int32_t width, std::int32_t height,
           Rect r, std::uint32_t top_left, std::uint32_t bottom_right) {
    // The order settles the shared corners: the bottom and right edges come last, so the top right
    // and bottom left pixels take `bottom_right`.
    fill(pixels, pitch, width, height, Rect{r.left, r.top, r.right, r.top + 1}, top_left);
    fill(pixels, pitch, width, height, Rect{r.left, r.top, r.left + 1, r.bottom}, top_left);
    fill(pixels, pitch, width, height, Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    fill(pixels, pitch, width, height, Rect{r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

// May return an inverted rectangle: one 4 pixels wide shrunk by 3 ends up with its right edge 2
// pixels left of its left edge. fill() draws nothing for it.
Rect shrink(Rect r, std::int32_t by) {
    return Rect{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

}  // namespace

DialogController::DialogController(const DialogTemplate& dialog_template, DialogProcedure procedure,
                                   LParam init_param)
    : procedure_(procedure), init_param_(init_param) {
    // At least one pixel each way, so a template with a zero size still has an area to paint.
    width_ = std::max(to_x(dialog_template.cx), 1);
    height_ = std::max(to_y(dialog_template.cy), 1);
    controls_.reserve(dialog_template.items.size());
    for (const DialogItem& item : dialog_template.items) {
        DialogControl c;
        // Only the low 16 bits count, since command() sends no more than that. An id of 0xFFFFFFFF
        // is stored as 65535, and find() compares with the stored value.
        c.id = static_cast<std::int32_t>(item.id & 0xFFFF);
        c.style = item.style;
        // Position and size are converted separately, so equal sizes give equal pixel widths
        // wherever the control lies. With x = 1 and cx = 1 the right edge is 1 + 1 = 2, while
        // converting the sum would give 3.
        c.rect = Rect{to_x(item.x), to_y(item.y), to_x(item.x) + to_x(item.cx),
                      to_y(item.y) + to_y(item.cy)};
        c.text = item.text.is_ordinal ? std::string() : item.text.text;
        // A template names a window class by ordinal or by text; both forms of the button class
        // are accepted.
        const bool button = item.window_class.is_ordinal
                                ? item.window_class.ordinal == kDialogClassButton
                                : item.window_class.text == "Button" ||
                                      item.window_class.text == "BUTTON" ||
                                      item.window_class.text == "button";
        const std::uint32_t type = item.style & kButtonTypeMask;
        // Types not listed here, such as radio buttons (4) and group boxes (7), keep Kind::other.
        if (button && (type == 0 || type == 1)) {
            c.kind = DialogControl::Kind::push_button;
        } else if (button && (type == 2 || type == 3 || type == 5 || type == 6)) {
            c.kind = DialogControl::Kind::check_box;
            c.automatic = type == 3 || type == 6;
            c.three_state = type == 5 || type == 6;
        }
        // Must follow the choice above, which it overrides. A disabled button is still painted,
        // but focus, mouse and Tab pass it by, and check_button() refuses it.
        if ((item.style & kStyleDisabled) != 0) c.kind = DialogControl::Kind::other;
        controls_.push_back(std::move(c));
    }
}

void DialogController::start() {
    std::int32_t first = -1;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].kind != DialogControl::Kind::other) {
            first = static_cast<std::int32_t>(i);
            break;
        }
    }
    // The procedure is told which control is about to get the focus; 0 stands for no such control.
    const WParam focus_id =
        first >= 0 ? static_cast<WParam>(controls_[static_cast<std::size_t>(first)].id) : 0;
    // The procedure's answer decides about the focus: false leaves focus_ as it was, normally -1,
    // and Enter then means OK until Tab or the mouse picks a control. Without a procedure the
    // focus is set.
    const bool set_focus =
        procedure_ == nullptr || procedure_(this, kMessageInitDialog, focus_id, init_param_);
    if (set_focus) focus_ = first;
}

void DialogController::command(std::int32_t id) {
    // Once end_dialog() has been called, later input sends the procedure nothing more.
    if (ended_ || procedure_ == nullptr) return;
    // The cast to 16 bits leaves the upper half of the parameter zero, which is the notification
    // code of a plain click.
    procedure_(this, kMessageCommand, static_cast<WParam>(static_cast<std::uint16_t>(id)), 0);
}

void DialogController::click(std::size_t index) {
    DialogControl& c = controls_[index];
    // The state changes before the command goes out, so a procedure that calls button_state() sees
    // the new value. A check box that is not automatic changes only through check_button().
    if (c.kind == DialogControl::Kind::check_box && c.automatic) {
        if (c.three_state) {
            // Steps through 0, 1, 2 and back to 0.
            c.state = (c.state + 1) % 3;
        } else {
            c.state = c.state == kButtonChecked ? kButtonUnchecked : kButtonChecked;
        }
    }
    if (c.kind != DialogControl::Kind::other) command(c.id);
}

void DialogController::key_enter() {
    // A focused check box does not take Enter: the key then means OK, as it does with no focus at
    // all.
    if (focus_ >= 0 &&
        controls_[static_cast<std::size_t>(focus_)].kind == DialogControl::Kind::push_button) {
        command(controls_[static_cast<std::size_t>(focus_)].id);
    } else {
        command(kResultOk);
    }
}

void DialogController::key_escape() {
    // This only sends the command; the dialog stays open unless the procedure answers with
    // end_dialog().
    command(kResultCancel);
}

void DialogController::close_request() {
    command(kResultCancel);
}

void DialogController::key_space() {
    if (focus_ >= 0) click(static_cast<std::size_t>(focus_));
}

void DialogController::key_tab(bool backwards) {
    const auto n = static_cast<std::int32_t>(controls_.size());
    // Up to n steps, so the search can come back to the focused control and leave the focus there
    // when no other takes input. With no controls the loop never runs and nothing is divided by
    // zero.
    for (std::int32_t step = 1; step <= n; ++step) {
        // Without a focus the start is chosen so that the first step lands on an end of the list.
        // With three controls, forwards gives -1 + 1 = 0; backwards gives 0 - 1 = -1, which the
        // added n wraps to 2.
        const std::int32_t start = focus_ < 0 ? (backwards ? 0 : -1) : focus_;
        const std::int32_t i = ((start + (backwards ? -step : step)) % n + n) % n;
        if (controls_[static_cast<std::size_t>(i)].kind != DialogControl::Kind::other) {
            focus_ = i;
            return;
        }
    }
}

std::int32_t DialogController::control_at(Point p) const {
    // Where controls overlap, the earliest in the template wins. Right and bottom edges are
    // exclusive, so touching controls share no pixel.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Rect& r = controls_[i].rect;
        if (controls_[i].kind != DialogControl::Kind::other && p.x >= r.left && p.x < r.right &&
            p.y >= r.top && p.y < r.bottom) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void DialogController::mouse_down(Point point) {
    pressed_ = control_at(point);
    // A press on empty space leaves the focus where it was.
    if (pressed_ >= 0) focus_ = pressed_;
}

void DialogController::mouse_up(Point point) {
    const std::int32_t released = control_at(point);
    const std::int32_t pressed = pressed_;
    // Cleared before click() runs the procedure, and also when the release misses, so paint() no
    // longer shows the button held down.
    pressed_ = -1;
    if (released >= 0 && released == pressed) click(static_cast<std::size_t>(released));
}

bool DialogController::end_dialog(std::intptr_t result) {
    // The first result stands; a second call changes nothing and returns false.
    if (ended_) return false;
    ended_ = true;
    result_ = result;
    return true;
}

// Returns the first control with this id. The pointer stays good because controls_ is filled in
// the constructor and not resized afterwards.
DialogControl* DialogController::find(std::int32_t id) {
    for (DialogControl& c : controls_) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

bool DialogController::check_button(std::int32_t id, std::uint32_t state) {
    DialogControl* c = find(id);
    if (c == nullptr || c->kind != DialogControl::Kind::check_box) return false;
    // A value beyond the three known states counts as checked.
    c->state = state > kButtonIndeterminate ? kButtonChecked : state;
    return true;
}

std::uint32_t DialogController::button_state(std::int32_t id) {
    DialogControl* c = find(id);
    // An unknown id or a control that is not a check box reads as unchecked, so the caller cannot
    // tell these cases apart.
    return c != nullptr && c->kind == DialogControl::Kind::check_box ? c->state : kButtonUnchecked;
}

void DialogController::paint(std::uint32_t* pixels, std::int32_t pitch,
                             const TextPainter& painter) const {
    const std::int32_t w = width_;
    const std::int32_t h = height_;
    // Every pixel of the client area is repainted, so nothing of an earlier state remains.
    // Controls follow in template order, later ones over earlier ones.
    fill(pixels, pitch, w, h, Rect{0, 0, w, h}, kFace);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const DialogControl& c = controls_[i];
        const bool pressed = static_cast<std::int32_t>(i) == pressed_;
        const bool focused = static_cast<std::int32_t>(i) == focus_;
        const std::int32_t text_w = painter.text_width(c.text);
        const std::int32_t text_h = painter.text_height();
        if (c.kind == DialogControl::Kind::check_box) {
            // The box is 13 pixels square, or less in a lower control, and centred vertically: in
            // a control 15 pixels high it starts (15 - 13) / 2 = 1 pixel down.
            const std::int32_t box = std::min(13, c.rect.bottom - c.rect.top);
            const Rect b{c.rect.left, c.rect.top + (c.rect.bottom - c.rect.top - box) / 2,
                         c.rect.left + box,
                         c.rect.top + (c.rect.bottom - c.rect.top - box) / 2 + box};
            fill(pixels, pitch, w, h, b, kLight);
            frame(pixels, pitch, w, h, b, kShadow, kLight);
            frame(pixels, pitch, w, h, shrink(b, 1), kDark, kFace);
            if (c.state != kButtonUnchecked) {
                // The mark is a filled square, dark for checked and grey for indeterminate. A
                // 13-pixel box leaves 13 - 6 = 7 pixels for it.
                fill(pixels, pitch, w, h, shrink(b, 3), c.state == kButtonChecked ? kInk : kShadow);
            }
            painter.draw_text(pixels, pitch, w, h, b.right + 4,
                              c.rect.top + (c.rect.bottom - c.rect.top - text_h) / 2, c.text, kInk);
            // Check boxes skip the bevel and focus marks below, so they look the same with or
            // without the focus.
            continue;
        }
        // Push buttons and Kind::other controls share this part. The latter can be neither pressed
        // nor focused, so they keep the raised frame.
        fill(pixels, pitch, w, h, c.rect, kFace);
        if (pressed) {
            frame(pixels, pitch, w, h, c.rect, kDark, kDark);
            frame(pixels, pitch, w, h, shrink(c.rect, 1), kShadow, kShadow);
        } else {
            frame(pixels, pitch, w, h, c.rect, kLight, kDark);
            frame(pixels, pitch, w, h, shrink(c.rect, 1), kFace, kShadow);
        }
        // The text moves one pixel right and down with a pressed button, matching the bevel that
        // turns dark.
        const std::int32_t shift = pressed ? 1 : 0;
        painter.draw_text(
            pixels, pitch, w, h, c.rect.left + (c.rect.right - c.rect.left - text_w) / 2 + shift,
            c.rect.top + (c.rect.bottom - c.rect.top - text_h) / 2 + shift, c.text, kInk);
        if (focused && c.kind == DialogControl::Kind::push_button) {
            // Dotted focus rectangle inside the bevel.
            const Rect f = shrink(c.rect, 3);
            // One-pixel fills at every second position make the dots. The inset of 3 clears the
            // two-pixel bevel and leaves one pixel of face between.
            for (std::int32_t x = f.left; x < f.right; x += 2) {
                fill(pixels, pitch, w, h, Rect{x, f.top, x + 1, f.top + 1}, kInk);
                fill(pixels, pitch, w, h, Rect{x, f.bottom - 1, x + 1, f.bottom}, kInk);
            }
            for (std::int32_t y = f.top; y < f.bottom; y += 2) {
                fill(pixels, pitch, w, h, Rect{f.left, y, f.left + 1, y + 1}, kInk);
                fill(pixels, pitch, w, h, Rect{f.right - 1, y, f.right, y + 1}, kInk);
            }
        }
    }
}

}  // namespace tessora::platform
