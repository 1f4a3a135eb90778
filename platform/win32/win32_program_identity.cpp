// The program's name and icon on Windows; see win32_program_identity.h.
#include "platform/win32/win32_program_identity.h"

namespace tessora::platform {
namespace {

// Holds the one process-wide record that the functions below share: the setter fills it, the
// caption and dialog code read its name, and icons are loaded into it on first request. No lock
// guards it, so calls belong on one thread, setter first.
struct Identity {
    const char* name = "";
    std::int32_t icon_id = 0;
    HICON icons[2] = {nullptr, nullptr};  // large, small; loaded on first use
    bool loaded[2] = {false, false};
};

Identity& identity() {
    static Identity value;
    return value;
}

bool has_text(const char* text) {
    return text != nullptr && text[0] != '\0';
}

}  // namespace

void set_win32_program_identity(const char* name, std::int32_t icon_id) {
    // Resetting the whole record also clears the loaded flags, so the next icon request uses the
    // new group.
    identity() = Identity{};
    // Null is folded into "", so the caption fallback is never null.
    identity().name = has_text(name) ? name : "";
    identity().icon_id = icon_id;
}

const char* win32_window_caption(const char* title) {
    return has_text(title) ? title : identity().name;
}

HICON win32_program_icon(bool small_icon) {
    Identity& id = identity();
    const int which = small_icon ? 1 : 0;
    if (!id.loaded[which] && id.icon_id != 0) {
        // The image of the group nearest the system's size; LR_SHARED: the system keeps it.
        const int size = GetSystemMetrics(small_icon ? SM_CXSMICON : SM_CXICON);
        id.icons[which] =
            static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id.icon_id),
                                          IMAGE_ICON, size, size, LR_SHARED));
    }
    // Set even when the load failed or the id is 0: later calls return the same null without
    // retrying.
    id.loaded[which] = true;
    return id.icons[which];
}

void give_win32_dialog_identity(HWND dialog) {
    // A null icon is not sent, because WM_SETICON with null would remove the dialog's current one.
    if (const HICON large = win32_program_icon(false); large != nullptr)
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (const HICON little = win32_program_icon(true); little != nullptr)
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
    if (GetWindowTextLengthA(dialog) == 0 && has_text(identity().name))
        SetWindowTextA(dialog, identity().name);
}

}  // namespace tessora::platform
