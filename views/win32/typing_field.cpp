// typing_field: the shared text, focus and keys of the toolbar's fields.
#include "views/win32/typing_field.h"

#include <vector>

std::wstring field_text(HWND field) {
    if (!field) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1);
    GetWindowTextW(field, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void focus_field(HWND field) {
    if (!field) return;
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

bool field_keys::take(UINT id, WPARAM wparam, LPARAM lparam, const actions& act) {
    switch (id) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const bool alt = (lparam & (LPARAM{1} << 29)) != 0;
            eat_char_ = act.window_key(wparam, alt);
            // Alt's release, let through, would put the menu bar in menu mode.
            if (eat_char_ && alt) eat_alt_release_ = true;
            if (eat_char_) return true;
            if (id == WM_KEYDOWN && wparam == VK_RETURN) {
                act.enter();
                return true;
            }
            if (id == WM_KEYDOWN && wparam == VK_ESCAPE) {
                act.escape();
                return true;
            }
            return false;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (wparam != VK_MENU || !eat_alt_release_) return false;
            eat_alt_release_ = false;
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (eat_char_) {
                eat_char_ = false;
                return true;
            }
            // Enter and Esc were taken as keys; the field would beep at them.
            return wparam == L'\r' || wparam == 0x1b;
        default: return false;
    }
}
