// address_field: the field, its place over the box and its keys.
#include "views/win32/address_field.h"

#include <commctrl.h>

#include <vector>

#include "kit/module.h"

namespace {

// Room for the box's picture of the folder, left of the text.
constexpr int picture_room = 20;

}  // namespace

address_field::address_field(HWND folder_box, int control_id, address_events& events) : events_(events) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(folder_box, &info)) return;
    HWND parent = GetParent(folder_box);
    POINT at{info.rcItem.left + picture_room, info.rcItem.top};
    MapWindowPoints(folder_box, parent, &at, 1);
    const int width = info.rcItem.right - info.rcItem.left - picture_room;
    const int height = info.rcItem.bottom - info.rcItem.top;
    field_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, at.x, at.y, width, height,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)),
                             kit::app_module().instance(), nullptr);
    if (!field_) return;
    // The box does not paint over the field it holds.
    SetWindowLongPtrW(folder_box, GWL_STYLE, GetWindowLongPtrW(folder_box, GWL_STYLE) | WS_CLIPSIBLINGS);
    SetWindowPos(field_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(field_, WM_SETFONT, SendMessageW(folder_box, WM_GETFONT, 0, 0), FALSE);
    subclass_.attach(field_, *this);
}

address_field::~address_field() {
    subclass_.restore();
    if (field_) DestroyWindow(field_);
}

void address_field::focus() const {
    if (!field_) return;
    SetFocus(field_);
    SendMessageW(field_, EM_SETSEL, 0, -1);
}

void address_field::show(const std::wstring& path) {
    shown_ = path;
    if (field_) SetWindowTextW(field_, path.c_str());
}

std::wstring address_field::text() const {
    if (!field_) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(field_)) + 1);
    GetWindowTextW(field_, text.data(), static_cast<int>(text.size()));
    return text.data();
}

LRESULT address_field::subclass_message(const kit::window_subclass& subclass, UINT id, WPARAM wparam, LPARAM lparam) {
    if (id == WM_KEYDOWN || id == WM_SYSKEYDOWN) {
        const bool alt = (lparam & (LPARAM{1} << 29)) != 0;
        eat_char_ = events_.field_key(wparam, alt);
        // Alt's release, let through, would put the menu bar in menu mode.
        if (eat_char_ && alt) eat_alt_release_ = true;
        if (eat_char_) return 0;
    }
    if ((id == WM_KEYUP || id == WM_SYSKEYUP) && wparam == VK_MENU && eat_alt_release_) {
        eat_alt_release_ = false;
        return 0;
    }
    if ((id == WM_CHAR || id == WM_SYSCHAR) && eat_char_) {
        eat_char_ = false;
        return 0;
    }
    switch (id) {
        case WM_KEYDOWN:
            if (wparam == VK_RETURN) {
                events_.address_typed(text());
                return 0;
            }
            if (wparam == VK_ESCAPE) {
                SetWindowTextW(field_, shown_.c_str());
                SendMessageW(field_, EM_SETSEL, 0, -1);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wparam == L'\r' || wparam == 0x1b) return 0;
            break;
        case WM_GETDLGCODE: return subclass.call_previous(id, wparam, lparam) | DLGC_WANTALLKEYS;
        default: break;
    }
    return subclass.call_previous(id, wparam, lparam);
}
