// address_field: the field, its place over the box and its keys.
#include "views/win32/address_field.h"

#include <commctrl.h>

#include "kit/module.h"

namespace {

// Room for the box's picture of the folder, left of the text.
constexpr int picture_room = 20;

}  // namespace

// If the box gives no information or the window cannot be made, field_ stays null, and show and
// the destructor test for that.
address_field::address_field(HWND folder_box, int control_id, address_events& events) : events_(events) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(folder_box, &info)) return;
    HWND parent = GetParent(folder_box);
    POINT at{info.rcItem.left + picture_room, info.rcItem.top};
    // rcItem is in the box's client coordinates, but a child window is placed in those of its
    // parent.
    MapWindowPoints(folder_box, parent, &at, 1);
    const int width = info.rcItem.right - info.rcItem.left - picture_room;
    const int height = info.rcItem.bottom - info.rcItem.top;
    field_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, at.x, at.y, width, height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), kit::app_module().instance(),
                             nullptr);
    if (!field_) return;
    // The box does not paint over the field it holds.
    SetWindowLongPtrW(folder_box, GWL_STYLE, GetWindowLongPtrW(folder_box, GWL_STYLE) | WS_CLIPSIBLINGS);
    // The field and the box are overlapping siblings, and WS_CLIPSIBLINGS spares only the siblings
    // above a window, so the field has to be on top.
    SetWindowPos(field_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(field_, WM_SETFONT, SendMessageW(folder_box, WM_GETFONT, 0, 0), FALSE);
    subclass_.attach(field_, *this);
}

address_field::~address_field() {
    // The subclass goes first, so that the messages DestroyWindow sends no longer come to this
    // object.
    subclass_.restore();
    if (field_) DestroyWindow(field_);
}

void address_field::focus() const { focus_field(field_); }

void address_field::show(const std::wstring& path) {
    // Kept apart from the window's text, which typing changes.
    shown_ = path;
    if (field_) SetWindowTextW(field_, path.c_str());
}

std::wstring address_field::text() const { return field_text(field_); }

LRESULT address_field::subclass_message(const kit::window_subclass& subclass, UINT id, WPARAM wparam, LPARAM lparam) {
    // Key messages go to keys_ first. Its actions offer a key to the window, hand over the typed
    // text, or put back the last path shown and select all of it. A message it takes never reaches
    // the edit control.
    if (id >= WM_KEYFIRST && id <= WM_KEYLAST) {
        const field_keys::actions actions{[this](WPARAM key, bool alt) { return events_.field_key(key, alt); },
                                          [this] { events_.address_typed(text()); },
                                          [this] {
                                              SetWindowTextW(field_, shown_.c_str());
                                              SendMessageW(field_, EM_SETSEL, 0, -1);
                                          }};
        if (keys_.take(id, wparam, lparam, actions)) return 0;
    }
    switch (id) {
        // Under IsDialogMessage, Enter and Esc would go to the dialog's default and Cancel
        // buttons. This flag, added to the edit control's own answer, claims them for the field.
        case WM_GETDLGCODE: return subclass.call_previous(id, wparam, lparam) | DLGC_WANTALLKEYS;
        default: break;
    }
    return subclass.call_previous(id, wparam, lparam);
}
