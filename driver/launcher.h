// The launcher's dialog procedure and identifiers; the driver shows the launcher with it before the
// run.
#pragma once

#include <cstdint>

#include "port/desktop.h"

namespace tessora {

inline constexpr std::int32_t kLauncherTemplateId = 101;  // dialog template resource
inline constexpr std::int32_t kIconGroupId = 102;         // application icon (Windows resources)
inline constexpr std::int32_t kSoundCheckBoxId = 1000;
inline constexpr std::int32_t kFullscreenCheckBoxId = 1001;

// Dialog procedure of the launcher. On kMessageInitDialog it ticks check box 1001 when the
// full-screen option is on and 1000 when the sound option is on, and returns true. On
// kMessageCommand (control id in the low 16 bits of wparam): 1 ends the dialog with 1, 2 ends it
// with 0, 1000 and 1001 set the sound and full-screen options to whether the box is checked
// (only kButtonChecked counts as on); returns false. Every other message: false.
// Reads and writes intro_options(). Called by the dialog manager only.
bool launcher_dialog_proc(platform::Dialog* dialog, std::uint32_t message, platform::WParam wparam,
                          platform::LParam lparam);

}  // namespace tessora
