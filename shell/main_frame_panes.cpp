// main_frame panes: the subclass procedure of the tree, the list and the folder box.
#include "shell/frame_views.h"
#include "shell/kit/module.h"
#include "shell/main_frame.h"

const kit::window_subclass* main_frame::subclass_of(HWND pane) const noexcept
{
    for (const kit::window_subclass* s : {&list_subclass_, &tree_subclass_, &folder_box_subclass_}) {
        if (s->window() == pane)
            return s;
    }
    return nullptr;
}

HWND main_frame::next_pane(HWND pane) const noexcept
{
    if (pane == navigation_tree_)
        return item_list_;
    if (pane == item_list_)
        return folder_box_;
    return navigation_tree_;
}

LRESULT CALLBACK main_frame::pane_procedure(HWND window, UINT id, WPARAM wparam, LPARAM lparam)
{
    main_frame* frame = current_;
    const kit::window_subclass* subclass = frame ? frame->subclass_of(window) : nullptr;
    if (!subclass)
        return DefWindowProcA(window, id, wparam, lparam);

    if (id == WM_SETFOCUS) {
        frame->focused_pane_ = window;
        kit::run_guarded([&] { frame->views_.pane_focused(window); });
    } else if (id == WM_KEYDOWN && wparam == VK_TAB) {
        // Shift+Tab goes the same way round.
        SetFocus(frame->next_pane(window));
        return 0;
    }
    return subclass->call_previous(id, wparam, lparam);
}
