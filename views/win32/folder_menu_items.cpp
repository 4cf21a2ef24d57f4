// folder_menu_items: the items put in while the menu is up, and taken out again
// in the reverse order, so the menu resource's own order comes back.
#include "views/win32/folder_menu_items.h"

#include "resources/resource_ids.h"
#include "views/win32/item_list_view.h"

namespace {

// Returns the first match or -1. A submenu reports the id 0xFFFFFFFF, so it isn't taken for a
// command.
int position_of(HMENU menu, UINT command) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(menu, i) == command) return i;
    return -1;
}

// A position past the end makes the query fail and counts as no separator.
bool is_separator(HMENU menu, int position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

}  // namespace

void folder_menu_items::add_items(HMENU menu) {
    // The next extras go first, so that Open lands above whatever they insert.
    if (next_) next_->add_items(menu);
    const list_row* row = list_.selected_row();
    open_added_ = row && (row->kind == item_kind::directory || row->kind == item_kind::partition);
    if (open_added_) {
        InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, ID_OPEN_FOLDER, L"&Open");
        InsertMenuW(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        SetMenuDefaultItem(menu, ID_OPEN_FOLDER, FALSE);
    }
    // Looked up after Open went in, so the position counts those two lines. On a folder,
    // Properties, separator, Copy becomes Open, separator, Copy, separator, Properties, and 2 is
    // kept.
    properties_position_ = position_of(menu, ID_PROPERTIES);
    if (properties_position_ < 0 || !is_separator(menu, properties_position_ + 1)) {
        properties_position_ = -1;
        return;
    }
    wchar_t text[64] = {};
    GetMenuStringW(menu, ID_PROPERTIES, text, 64, MF_BYCOMMAND);
    // Deleting the item loses its greyed state, so it is saved for both insertions.
    properties_state_ = GetMenuState(menu, ID_PROPERTIES, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    // The separator goes first, while its position still holds.
    DeleteMenu(menu, static_cast<UINT>(properties_position_ + 1), MF_BYPOSITION);
    DeleteMenu(menu, ID_PROPERTIES, MF_BYCOMMAND);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | properties_state_, ID_PROPERTIES, text);
}

void folder_menu_items::remove_items(HMENU menu) {
    if (properties_position_ >= 0) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, ID_PROPERTIES, text, 64, MF_BYCOMMAND);
        // Relies on the separator and Properties still being the last two items.
        const int last = GetMenuItemCount(menu) - 1;
        DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
        DeleteMenu(menu, static_cast<UINT>(last - 1), MF_BYPOSITION);
        const auto at = static_cast<UINT>(properties_position_);
        InsertMenuW(menu, at, MF_BYPOSITION | MF_STRING | properties_state_, ID_PROPERTIES, text);
        InsertMenuW(menu, at + 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        properties_position_ = -1;
    }
    if (open_added_) {
        DeleteMenu(menu, ID_OPEN_FOLDER, MF_BYCOMMAND);
        // With Open gone, its separator is at 0.
        DeleteMenu(menu, 0, MF_BYPOSITION);
        // An item of -1 clears the default.
        SetMenuDefaultItem(menu, static_cast<UINT>(-1), FALSE);
        open_added_ = false;
    }
    if (next_) next_->remove_items(menu);
}
