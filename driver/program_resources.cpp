// The program's built-in resources; see program_resources.h.
#include "driver/program_resources.h"

#include "driver/launcher.h"

namespace tessora {

// Hands out a pointer to the embedded bytes without copying them, so the caller must not free it;
// failure leaves both outputs untouched.
bool find_program_resource(std::int32_t id, const std::uint8_t** data, std::size_t* size) {
    if (id != kLauncherTemplateId || data == nullptr || size == nullptr) return false;
    *data = launcher_dialog;
    *size = static_cast<std::size_t>(kLauncherDialogSize);
    return true;
}

}  // namespace tessora
