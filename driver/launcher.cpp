// The launcher's dialog procedure; see launcher.h.
#include "driver/launcher.h"

#include "driver/options.h"

namespace tessora {

// Keeps the launcher's two check boxes and the process-wide options in step. The init message
// copies the options into the boxes, and a click copies that box back at once, so nothing is left
// to save when the dialog ends. Cancelling therefore keeps option changes already made; only the
// dialog's result tells the two endings apart.
bool launcher_dialog_proc(platform::Dialog* dialog, std::uint32_t message, platform::WParam wparam,
                          platform::LParam lparam) {
    (void)lparam;
    IntroOptions& options = intro_options();
    switch (message) {
        case platform::kMessageInitDialog:
            dialog->check_button(kFullscreenCheckBoxId, options.fullscreen
                                                            ? platform::kButtonChecked
                                                            : platform::kButtonUnchecked);
            dialog->check_button(kSoundCheckBoxId, options.sound ? platform::kButtonChecked
                                                                 : platform::kButtonUnchecked);
            return true;
        case platform::kMessageCommand:
            // In a Win32 command message the high 16 bits hold a notification code; left in, a
            // nonzero one would make the id miss its case.
            switch (static_cast<std::int32_t>(wparam & 0xFFFF)) {
                case platform::kResultOk:
                    dialog->end_dialog(1);
                    break;
                case platform::kResultCancel:
                    dialog->end_dialog(0);
                    break;
                case kSoundCheckBoxId:
                    // Read back from the box rather than flipped, so a repeated message cannot put
                    // the two out of step.
                    options.sound =
                        dialog->button_state(kSoundCheckBoxId) == platform::kButtonChecked;
                    break;
                case kFullscreenCheckBoxId:
                    options.fullscreen =
                        dialog->button_state(kFullscreenCheckBoxId) == platform::kButtonChecked;
                    break;
                default:
                    break;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace tessora
