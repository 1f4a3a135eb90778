// The program's built-in resources (the launcher's dialog template, the icon's pixels); looked up
// by the desktop when it shows a dialog, and by the entry point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessora {

// The launcher's template in the extended dialog layout, embedded from resources/launcher.dlg.
extern const std::uint8_t launcher_dialog[];
inline constexpr std::int32_t kLauncherDialogSize =
    110;  // bytes; the build checks it against the file

// The program icon, 32 x 32 RGBA, converted at build time from resources/tessora.ico.
extern const std::uint8_t program_icon_rgba[];
inline constexpr std::int32_t kProgramIconSide = 32;  // pixels
inline constexpr std::int32_t kProgramIconRgbaSize =
    kProgramIconSide * kProgramIconSide * 4;  // bytes; the build checks it against the file

// Finds resource `id` (only kLauncherTemplateId exists): sets data and size, returns true; else
// false.
bool find_program_resource(std::int32_t id, const std::uint8_t** data, std::size_t* size);

}  // namespace tessora
