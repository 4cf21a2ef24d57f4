// main_frame layout: the pane layout and the show operations of the two bars.
#include <windows.h>
#include <commctrl.h>

#include "resources/resource_ids.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"

namespace {

// Tests the style bit alone, so a bar still counts during creation, when the frame itself is not
// yet shown.
bool has_visible_style(HWND window) noexcept {
    return window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Only the difference of the edges counts, so screen coordinates will do; a failed call leaves the
// rectangle empty and gives 0.
int height_of(HWND window) noexcept {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

void move_to(HWND window, const RECT& r) noexcept {
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
}

// A pane is its title strip on top and its control one pixel below the strip.
void place_pane(HWND strip, HWND control, const RECT& pane, int strip_height) noexcept {
    const RECT strip_rect{pane.left, pane.top, pane.right, pane.top + strip_height};
    const RECT control_rect{pane.left, strip_rect.bottom + 1, pane.right, pane.bottom};
    move_to(strip, strip_rect);
    move_to(control, control_rect);
}

}  // namespace

// Takes the visible bars off the client area, lets the splitter divide the rest, then moves each
// strip and control into its pane.
void main_frame::lay_out_panes() {
    RECT client{};
    GetClientRect(handle(), &client);
    RECT area = client;
    if (has_visible_style(toolbar())) area.top += height_of(toolbar());
    if (has_visible_style(status_bar())) area.bottom -= height_of(status_bar());
    // This may shift the splitter to fit the client width, so the pane rectangles and position()
    // must be read after it.
    splitter_.place(client, area);

    // The row that place_pane leaves free between strip and control: with area.top 28 and a strip
    // height of 16, it runs from y 44 to 45.
    line_ = {area.left, area.top + title_strip_height_, area.right, area.top + title_strip_height_ + 1};
    if (list_title_ && item_list_) place_pane(list_title_, item_list_, splitter_.right_pane(), title_strip_height_);
    if (tree_title_ && navigation_tree_)
        place_pane(tree_title_, navigation_tree_, splitter_.left_pane(), title_strip_height_);
    if (settings_.auto_arrange_icons && item_list_) SendMessageA(item_list_, LVM_ARRANGE, LVA_DEFAULT, 0);
    // Saves the position after clamping, so a window too narrow for the old width changes the
    // saved one too.
    settings_.left_width = splitter_.position();
}

void main_frame::show_tool_bar(bool show) {
    settings_.show_tool_bar = show;
    // Must come before lay_out_panes, which reads the bar's visible style to decide whether to
    // leave room for it.
    ShowWindow(toolbar(), show ? SW_SHOWNOACTIVATE : SW_HIDE);
    update_table_.set_check(ID_VIEW_TOOLBAR, show ? kit::check_state::checked : kit::check_state::unchecked);
    update_bars_layout();
    lay_out_panes();
    RedrawWindow(handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void main_frame::show_status_bar(bool show) {
    settings_.show_status_bar = show;
    ShowWindow(status_bar(), show ? SW_SHOWNOACTIVATE : SW_HIDE);
    update_table_.set_check(ID_VIEW_STATUS_BAR, show ? kit::check_state::checked : kit::check_state::unchecked);
    update_bars_layout();
    lay_out_panes();
    RedrawWindow(handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}
