// The page's desktop services: clock, key state, message and the launcher button.
#include "platform/web/web_desktop.h"

#include <array>

#include "platform/web/web_page.h"

namespace tessora::platform {

namespace {

// The launcher while it runs: check-box states as the procedure sets them, and its end.
class PageDialog final : public Dialog {
  public:
    bool end_dialog(std::intptr_t result) override {
        result_ = result;
        ended_ = true;
        return true;
    }
    bool check_button(std::int32_t id, std::uint32_t state) override {
        for (Box& box : boxes_) {
            if (box.id == id || box.id == 0) {
                box = Box{id, state};
                return true;
            }
        }
        return false;
    }
    std::uint32_t button_state(std::int32_t id) override {
        for (const Box& box : boxes_) {
            if (box.id == id) return box.state;
        }
        return kButtonUnchecked;
    }
    bool ended() const { return ended_; }
    std::intptr_t result() const { return result_; }

  private:
    struct Box {
        std::int32_t id = 0;  // 0: free
        std::uint32_t state = kButtonUnchecked;
    };
    std::array<Box, 8> boxes_{};
    bool ended_ = false;
    std::intptr_t result_ = 0;
};

}  // namespace

std::uint32_t WebDesktop::milliseconds() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(tessora_page_milliseconds()));
}

bool WebDesktop::key_pressed(Key key) {
    return tessora_page_key_pressed(static_cast<int>(key));
}

StopRequest WebDesktop::stop_request() {
    // The page has no signals, and its display no close button: leaving full-screen is its Esc.
    return StopRequest::none;
}

std::int32_t WebDesktop::message_box(WindowHandle, const char* text, const char* caption,
                                     std::uint32_t) {
    tessora_page_message(caption != nullptr ? caption : "", text != nullptr ? text : "");
    return kResultOk;
}

std::intptr_t WebDesktop::dialog_box(ModuleHandle, std::int32_t, WindowHandle,
                                     DialogProcedure procedure, LParam init_param) {
    if (procedure == nullptr) return -1;
    PageDialog dialog;
    procedure(&dialog, kMessageInitDialog, 0, init_param);
    while (!dialog.ended()) {
        tessora_page_launcher(true);
        procedure(&dialog, kMessageCommand, static_cast<WParam>(kResultOk), 0);
    }
    return dialog.result();
}

}  // namespace tessora::platform
