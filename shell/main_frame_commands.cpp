// main_frame commands: the command table, the view modes, Auto Arrange, the bar toggles, Close and About.
#include <windows.h>
#include <commctrl.h>

#include "resources/resource_ids.h"
#include "shell/about_box.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"
#include "views/win32/frame_views.h"

namespace {

// The list's two view bits for each mode.
constexpr DWORD list_view_bits[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};

// Reads the bar's own style bit. IsWindowVisible would also ask the parents, so it would report a
// shown bar as hidden while the frame is not on screen. A null handle counts as hidden.
bool is_visible_bar(HWND bar) noexcept { return bar && (GetWindowLongPtrA(bar, GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

// Each entry is a first number, a last number and a handler. The view modes and the arrange
// commands use real ranges, so their resource numbers must stay consecutive and in order.
const std::array<kit::command_entry<main_frame>, 12> main_frame::command_table{{
    {ID_APP_CLOSE, ID_APP_CLOSE, &main_frame::on_close},
    {ID_VIEW_TOOLBAR, ID_VIEW_TOOLBAR, &main_frame::on_toggle_tool_bar},
    {ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR, &main_frame::on_toggle_status_bar},
    {ID_APP_ABOUT, ID_APP_ABOUT, &main_frame::on_about},
    {ID_UP_ONE_LEVEL, ID_UP_ONE_LEVEL, &main_frame::on_views_command},
    {ID_PROPERTIES, ID_PROPERTIES, &main_frame::on_views_command},
    {ID_VIEW_LARGE_ICONS, ID_VIEW_DETAILS, &main_frame::on_view_command},
    {IDC_FOLDER_BOX, IDC_FOLDER_BOX, &main_frame::on_folder_box},
    {ID_AUTO_ARRANGE, ID_AUTO_ARRANGE, &main_frame::on_auto_arrange},
    {ID_ARRANGE_BY_NAME, ID_ARRANGE_BY_NAME, &main_frame::on_views_command},
    {ID_ARRANGE_BY_TYPE, ID_ARRANGE_BY_DATE, &main_frame::on_views_command},
    {ID_COPY_TO, ID_COPY_TO, &main_frame::on_views_command},
}};

LRESULT main_frame::on_command(kit::message& m) {
    // Any other number goes on to default processing, which does nothing with it,
    // unless the views' mode takes it (modern mode's Open, Save as and Copy).
    const kit::command c = kit::command_of(m);
    // The frame's own table is tried first, so the views are asked only about numbers it did not
    // handle.
    m.handled = kit::dispatch_command<main_frame>(*this, command_table, c);
    if (!m.handled && views_.takes_command(c.id)) {
        views_.command(c);
        m.handled = true;
    }
    return 0;
}

// Posted, not sent: the command handler returns before the window begins to close.
void main_frame::on_close(const kit::command&) { PostMessageA(handle(), WM_CLOSE, 0, 0); }

// The new state is the opposite of what the bar shows now, not of the saved setting; show_tool_bar
// then brings setting, check mark and layout into line.
void main_frame::on_toggle_tool_bar(const kit::command&) { show_tool_bar(!is_visible_bar(toolbar())); }

void main_frame::on_toggle_status_bar(const kit::command&) { show_status_bar(!is_visible_bar(status_bar())); }

void main_frame::on_about(const kit::command&) {
    about_box about(open_with_shell, views_.about_text());
    about.run(GetActiveWindow());
}

// The distance from ID_VIEW_LARGE_ICONS is the mode: the third number of the range gives 2,
// view_mode::list. The table entry keeps other numbers out, so the cast stays within the
// enumerators.
void main_frame::on_view_command(const kit::command& c) {
    set_view_mode(static_cast<view_mode>(c.id - ID_VIEW_LARGE_ICONS));
}

void main_frame::on_auto_arrange(const kit::command&) { toggle_auto_arrange(); }

void main_frame::on_views_command(const kit::command& c) { views_.command(c); }

void main_frame::on_folder_box(const kit::command& c) {
    // A combo box reports focus changes, opening and closing under the same id; only a changed
    // selection goes to the views.
    if (c.code == CBN_SELCHANGE) views_.command(c);
}

// Keeps the saved setting, the update table, the list's style and the menu's radio mark in step.
// It needs item_list_ and main_menu_, so on_create calls it only after both are set.
void main_frame::set_view_mode(view_mode mode) {
    const int index = static_cast<int>(mode);
    settings_.view_type = index;

    // In list and details mode Auto Arrange is disabled and unchecked, but
    // settings_.auto_arrange_icons keeps its value, so the check returns with the next icon mode.
    const bool icon_view = mode == view_mode::large_icons || mode == view_mode::small_icons;
    update_table_.set_enabled(ID_AUTO_ARRANGE, icon_view);
    update_table_.set_check(ID_AUTO_ARRANGE, icon_view && settings_.auto_arrange_icons ? kit::check_state::checked
                                                                                       : kit::check_state::unchecked);

    for (int i = 0; i < 4; ++i)
        update_table_.set_check(static_cast<WORD>(ID_VIEW_LARGE_ICONS + i),
                                i == index ? kit::check_state::checked : kit::check_state::unchecked);

    const LONG_PTR style = GetWindowLongPtrA(item_list_, GWL_STYLE);
    // The view type is a two-bit number, not a set of flags, so the old bits must be cleared
    // first. Going from LVS_REPORT (1) to LVS_SMALLICON (2), a plain OR would give 3, which is
    // LVS_LIST.
    SetWindowLongPtrA(item_list_, GWL_STYLE, (style & ~LVS_TYPEMASK) | list_view_bits[index]);
    // Wine's list lays its items out anew for the mode but leaves the old picture on screen.
    InvalidateRect(item_list_, nullptr, TRUE);

    CheckMenuRadioItem(main_menu_, ID_VIEW_LARGE_ICONS, ID_VIEW_DETAILS, ID_VIEW_LARGE_ICONS + index, MF_BYCOMMAND);
}

void main_frame::toggle_auto_arrange() {
    settings_.auto_arrange_icons = !settings_.auto_arrange_icons;
    update_table_.set_check(ID_AUTO_ARRANGE,
                            settings_.auto_arrange_icons ? kit::check_state::checked : kit::check_state::unchecked);
    // Switching on arranges at once; switching off leaves the icons where they are. While the
    // setting is on, lay_out_panes repeats the arranging.
    if (settings_.auto_arrange_icons) SendMessageA(item_list_, LVM_ARRANGE, LVA_DEFAULT, 0);
}
