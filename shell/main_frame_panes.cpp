// main_frame panes: the subclass handler shared by the tree, the list and the folder box.
#include "kit/module.h"
#include "shell/main_frame.h"
#include "views/win32/frame_views.h"

HWND main_frame::next_pane(HWND pane) const noexcept {
    if (pane == navigation_tree_) return item_list_;
    if (pane == item_list_) return folder_box_;
    return navigation_tree_;
}

LRESULT main_frame::subclass_message(const kit::window_subclass& pane, UINT id, WPARAM wparam, LPARAM lparam) {
    if (id == WM_SETFOCUS) {
        focused_pane_ = pane.window();
        kit::run_guarded([&] { views_.pane_focused(pane.window()); });
    } else if (id == WM_KEYDOWN && wparam == VK_TAB) {
        // Shift+Tab goes the same way round.
        SetFocus(next_pane(pane.window()));
        return 0;
    }
    LRESULT result = 0;
    bool taken = false;
    kit::run_guarded([&] { taken = views_.pane_message(pane.window(), id, wparam, lparam, result); });
    if (taken) return result;
    return pane.call_previous(id, wparam, lparam);
}
