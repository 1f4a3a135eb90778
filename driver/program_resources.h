// The program's built-in resources (the launcher's dialog template); looked up by the desktop when it shows a dialog.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessora {

// The launcher's template in the extended dialog layout, embedded from resources/launcher.dlg.
extern const std::uint8_t launcher_dialog[];
inline constexpr std::int32_t launcher_dialog_size =
    110;  // bytes; the build checks it against the file

// Finds resource `id` (only kLauncherTemplateId exists): sets data and size, returns true; else false.
bool find_program_resource(std::int32_t id, const std::uint8_t** data, std::size_t* size);

}  // namespace tessora
