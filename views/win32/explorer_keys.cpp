// explorer_keys: modern mode's keys in the tree, the list and the folder box, as
// Explorer has them. Classic mode leaves every key to the controls and the frame.
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "views/win32/display_text.h"
#include "views/win32/explorer_views.h"

namespace {

bool key_down(int key) noexcept { return GetKeyState(key) < 0; }

// Where the keyboard's context menu opens: below the start of the row's text.
POINT below(HWND pane, const RECT& item) noexcept {
    POINT point{item.left + 8, item.bottom};
    ClientToScreen(pane, &point);
    return point;
}

// A path as the title strip shows it, without the '/' that ends a folder's.
std::string without_last_slash(std::string path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

// Puts UTF-16 text on the clipboard, for `owner`; false when the clipboard cannot be had.
bool put_on_clipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    bool placed = false;
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* at = GlobalLock(memory)) {
            std::memcpy(at, text.c_str(), bytes);
            GlobalUnlock(memory);
            placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        }
        // The clipboard owns the memory only once it took it.
        if (!placed) GlobalFree(memory);
    }
    CloseClipboard();
    return placed;
}

}  // namespace

void explorer_views::add_copy_to_menu_item() {
    HMENU file = frame_->main_menu ? GetSubMenu(frame_->main_menu, 0) : nullptr;
    if (!file) return;
    // Before Properties, wherever other items put it.
    int at = 0;
    const int count = GetMenuItemCount(file);
    while (at < count && GetMenuItemID(file, at) != ID_PROPERTIES) ++at;
    if (at == count) at = 0;
    InsertMenuA(file, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING, ID_COPY_TO, copy_to_menu_text);
}

void explorer_views::add_refresh_menu_item() {
    HMENU view = frame_->main_menu ? GetSubMenu(frame_->main_menu, 1) : nullptr;
    if (!view) return;
    // Last, as in Explorer's View menu; F5 itself is the panes' key.
    AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(view, MF_STRING, ID_VIEW_REFRESH, refresh_menu_text);
}

bool explorer_views::pane_message(HWND pane, UINT id, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    if (!policy_.explorer_navigation || disks_deleted_ || !tree_ || !frame_) return false;
    switch (id) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // F10 comes as a system key without Alt; the context bit tells Alt.
        {
            const bool alt = (lparam & (LPARAM{1} << 29)) != 0 || key_down(VK_MENU);
            eat_next_char_ = on_key(pane, wparam, alt);
            // The default handler never saw the key taken with Alt: letting Alt's release
            // through would read as Alt pressed alone and put the menu bar in menu mode.
            if (eat_next_char_ && alt) eat_alt_release_ = true;
            result = 0;
            return eat_next_char_;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (wparam != VK_MENU || !eat_alt_release_) return false;
            eat_alt_release_ = false;
            result = 0;
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (!eat_next_char_) return false;
            eat_next_char_ = false;
            result = 0;
            return true;
        case WM_XBUTTONUP:
            // The mouse's back and forward buttons.
            if (GET_XBUTTON_WPARAM(wparam) == XBUTTON1)
                go_back();
            else if (GET_XBUTTON_WPARAM(wparam) == XBUTTON2)
                go_forward();
            else
                return false;
            result = TRUE;
            return true;
        case WM_CONTEXTMENU:
            // The keyboard's (-1) was shown at its key; the mouse's come as the controls' notifications.
            result = 0;
            return lparam == -1;
        default: return false;
    }
}

bool explorer_views::on_key(HWND pane, WPARAM key, bool alt) {
    const bool ctrl = key_down(VK_CONTROL);
    const bool shift = key_down(VK_SHIFT);
    const bool plain = !alt && !ctrl && !shift;
    if (ctrl && shift && !alt && key == 'T') {
        PostMessageA(frame_->frame, WM_COMMAND, ID_COPY_TO, 0);
        return true;
    }
    if (field_key(key, alt)) return true;
    const bool in_list = pane == frame_->item_list;
    if (!in_list && pane != frame_->navigation_tree) return false;
    if (plain && key == VK_ESCAPE && search_running()) {
        search_given_up();
        if (search_box_) search_box_->set_text(L"");
        return true;
    }
    if ((plain && key == VK_BACK) || (alt && !ctrl && !shift && key == VK_UP)) {
        go_up();
        return true;
    }
    if (alt && !ctrl && !shift && (key == VK_LEFT || key == VK_RIGHT)) {
        if (key == VK_LEFT)
            go_back();
        else
            go_forward();
        return true;
    }
    if (alt && !ctrl && !shift && key == VK_RETURN) {
        PostMessageA(frame_->frame, WM_COMMAND, ID_PROPERTIES, 0);
        return true;
    }
    if (in_list && ctrl && !alt && !shift && key == 'A') {
        ListView_SetItemState(frame_->item_list, -1, LVIS_SELECTED, LVIS_SELECTED);
        return true;
    }
    if ((key == VK_APPS && !ctrl && !alt) || (shift && !ctrl && !alt && key == VK_F10)) {
        show_context_menu_at_focus(pane);
        return true;
    }
    if (plain && key == VK_F5) {
        read_folder_again();
        return true;
    }
    if (ctrl && shift && !alt && key == 'C') {
        copy_selected_paths(pane);
        return true;
    }
    return false;
}

bool explorer_views::field_key(WPARAM key, bool alt) {
    const bool ctrl = key_down(VK_CONTROL);
    const bool shift = key_down(VK_SHIFT);
    const bool plain = !alt && !ctrl && !shift;
    if ((ctrl && !alt && !shift && (key == 'F' || key == 'E')) || (plain && key == VK_F3)) {
        focus_search_box();
        return true;
    }
    if ((alt && !ctrl && !shift && key == 'D') || (plain && key == VK_F4)) {
        focus_address_field();
        return true;
    }
    return false;
}

void explorer_views::go_up() {
    HTREEITEM came_from = current_item_;
    HTREEITEM parent = came_from ? tree_->parent(came_from) : nullptr;
    if (!parent) return;
    const std::optional<std::string> name = tree_->text(came_from);
    tree_->select(parent);
    if (name) list_->select_row_named(*name);
}

void explorer_views::go_back() {
    int steps = 0;
    for (; const auto place = history_.back(); ++steps)
        if (show_place(*place)) return update_history_buttons();
    // Nothing before is there any longer: the history stays where it was.
    for (; steps > 0; --steps) history_.forward();
}

void explorer_views::go_forward() {
    int steps = 0;
    for (; const auto place = history_.forward(); ++steps)
        if (show_place(*place)) return update_history_buttons();
    for (; steps > 0; --steps) history_.back();
}

void explorer_views::update_history_buttons() {
    if (!policy_.explorer_navigation || !frame_) return;
    frame_->update_table.set_enabled(ID_GO_BACK, history_.can_go_back());
    frame_->update_table.set_enabled(ID_GO_FORWARD, history_.can_go_forward());
}

void explorer_views::show_context_menu_at_focus(HWND pane) {
    RECT rect{};
    if (pane == frame_->item_list) {
        // Without a focused row, at the list's top left corner.
        const int focused = ListView_GetNextItem(pane, -1, LVNI_FOCUSED);
        if (focused < 0 || !ListView_GetItemRect(pane, focused, &rect, LVIR_LABEL)) rect = RECT{};
        selection_->show_list_menu_at(below(pane, rect));
        return;
    }
    HTREEITEM item = TreeView_GetSelection(pane);
    if (!item || !TreeView_GetItemRect(pane, item, &rect, TRUE)) return;
    selection_->show_tree_menu_at(item, below(pane, rect));
}

void explorer_views::read_folder_again() {
    if (!current_item_) return;
    // A search's results: the search runs again.
    if (search_ && list_->shows_found()) {
        const std::string words = search_->words;
        return start_search(list_->container(), words);
    }
    // The rows selected and focused before are again after, by their names.
    std::vector<std::string> selected;
    std::string focused;
    HWND list = frame_->item_list;
    const int focus = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    for (int i = 0, count = ListView_GetItemCount(list); i < count; ++i) {
        LVITEMA item{};
        item.mask = LVIF_PARAM | LVIF_STATE;
        item.stateMask = LVIS_SELECTED;
        item.iItem = i;
        if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) continue;
        const list_row* row = list_->rows().find(item.lParam);
        if (!row) continue;
        if (item.state & LVIS_SELECTED) selected.push_back(row->name);
        if (i == focus) focused = row->name;
    }
    show_item(current_item_);
    for (int i = 0, count = ListView_GetItemCount(list); i < count; ++i) {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) continue;
        const list_row* row = list_->rows().find(item.lParam);
        if (!row) continue;
        UINT state = 0;
        for (const std::string& name : selected)
            if (row->name == name) state |= LVIS_SELECTED;
        if (!focused.empty() && row->name == focused) state |= LVIS_FOCUSED;
        if (state) ListView_SetItemState(list, i, state, state);
    }
}

void explorer_views::copy_selected_paths(HWND pane) {
    std::vector<std::string> paths;
    if (pane == frame_->item_list) {
        const HTREEITEM container = list_->container();
        const std::string folder = container ? tree_->item_path(container) : std::string();
        HWND list = frame_->item_list;
        for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i != -1;
             i = ListView_GetNextItem(list, i, LVNI_SELECTED)) {
            LVITEMA item{};
            item.mask = LVIF_PARAM;
            item.iItem = i;
            if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) continue;
            // Partition rows are the root's; their path is their label.
            if (const list_row* row = list_->rows().find(item.lParam))
                paths.push_back((row->folder.empty() ? folder : row->folder) + row->name);
        }
    } else if (current_item_ && current_item_ != tree_->root()) {
        paths.push_back(without_last_slash(tree_->item_path(current_item_)));
    }
    if (paths.empty()) return;
    std::string text;
    for (const std::string& path : paths) text += (text.empty() ? "" : "\r\n") + path;
    // Each name as the window shows it.
    put_on_clipboard(frame_->frame, wide_path_text(text));
}
