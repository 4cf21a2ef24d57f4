// main_frame: construction, the message map and the handlers of the frame's own messages.
#include "shell/main_frame.h"

#include <commctrl.h>
#include <windowsx.h>

#include "kit/module.h"
#include "resources/resource_ids.h"
#include "shell/app_settings.h"
#include "shell/modern_settings.h"
#include "views/win32/frame_views.h"

const std::array<kit::message_entry<main_frame>, 15> main_frame::message_table{{
    {WM_CREATE, &main_frame::on_create},
    {WM_SIZE, &main_frame::on_size},
    {WM_SETCURSOR, &main_frame::on_set_cursor},
    {WM_MOUSEMOVE, &main_frame::on_mouse_move},
    {WM_LBUTTONDOWN, &main_frame::on_left_button_down},
    {WM_LBUTTONUP, &main_frame::on_left_button_up},
    {WM_KILLFOCUS, &main_frame::on_kill_focus},
    {WM_ERASEBKGND, &main_frame::on_erase_background},
    {start_message, &main_frame::on_start},
    {WM_DESTROY, &main_frame::on_destroy},
    {WM_NOTIFY, &main_frame::on_notify},
    {WM_SETFOCUS, &main_frame::on_set_focus},
    {WM_DRAWITEM, &main_frame::on_draw_item},
    {WM_COMMAND, &main_frame::on_command},
    {WM_DPICHANGED, &main_frame::on_dpi_changed},
}};

namespace {

// For commands whose state shows in both places; the other entries name just one of the two bits.
constexpr std::uint16_t menu_and_toolbar =
    kit::ui_update_table::menu_popup_target | kit::ui_update_table::toolbar_target;

// The commands whose enabled and checked states the menus and the toolbar show.
constexpr kit::update_entry update_entries[] = {
    {ID_VIEW_TOOLBAR, kit::ui_update_table::menu_popup_target},
    {ID_VIEW_STATUS_BAR, kit::ui_update_table::menu_popup_target},
    {ID_VIEW_LARGE_ICONS, menu_and_toolbar},
    {ID_VIEW_SMALL_ICONS, menu_and_toolbar},
    {ID_VIEW_LIST, menu_and_toolbar},
    {ID_VIEW_DETAILS, menu_and_toolbar},
    {ID_AUTO_ARRANGE, kit::ui_update_table::menu_popup_target},
    {ID_UP_ONE_LEVEL, kit::ui_update_table::toolbar_target},
    {ID_GO_BACK, kit::ui_update_table::toolbar_target},
    {ID_GO_FORWARD, kit::ui_update_table::toolbar_target},
    {ID_PROPERTIES, menu_and_toolbar},
};

}  // namespace

// Settings and views are held by reference and must outlive the frame: its destructor can still
// reach the views through WM_DESTROY.
main_frame::main_frame(app_settings& settings, frame_views& views)
    : splitter_(*this, settings.left_width),
      update_table_(update_entries),
      settings_(settings),
      views_(views),
      own_map_(*this, message_table) {
    chain_message_map(own_map_);
    chain_message_map(update_table_);
    // Loaded without LR_SHARED, so the handle owns the cursor. If loading fails it stays empty,
    // and on_set_cursor then leaves the pointer alone.
    splitter_.set_cursor(kit::cursor_handle(static_cast<HCURSOR>(LoadImageA(
        kit::app_module().instance(), MAKEINTRESOURCEA(IDC_SPLITTER_CURSOR), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE))));
}

main_frame::~main_frame() {
    // With every handler still in place, so that the tear-down runs.
    destroy();
    // Both registrations must go before the object does, or the loop would call into a dead frame.
    if (loop_) {
        loop_->remove_message_filter(*this);
        loop_->remove_idle_handler(*this);
    }
}

bool main_frame::create() noexcept {
    // WS_CLIPCHILDREN keeps the frame's own background painting out of the panes.
    return create_frame(class_name, IDR_MAIN_FRAME, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                        WS_EX_WINDOWEDGE);
}

bool main_frame::pre_translate_message(MSG& message) {
    // A typing field (modern mode's search and folder path) keeps its own Ctrl+C, Ctrl+V and Ctrl+X.
    char class_name[8] = {};
    if (message.hwnd && GetClassNameA(message.hwnd, class_name, sizeof class_name) && lstrcmpiA(class_name, "Edit") == 0)
        return false;
    return accelerators() && TranslateAcceleratorA(handle(), accelerators(), &message);
}

bool main_frame::on_idle(int) {
    update_table_.apply_to_toolbars();
    return false;
}

LRESULT main_frame::on_size(kit::message& m) {
    // A minimized window has no useful client area to divide; restoring it brings another WM_SIZE.
    if (m.wparam != SIZE_MINIMIZED) {
        update_bars_layout();
        lay_out_panes();
    }
    m.handled = false;
    return 0;
}

LRESULT main_frame::on_set_cursor(kit::message& m) {
    // Child windows pass this message up too, so wparam must be the frame itself, and the hit its
    // client area rather than a border.
    if (reinterpret_cast<HWND>(m.wparam) == handle() && LOWORD(m.lparam) == HTCLIENT && splitter_.cursor()) {
        POINT at{};
        // WM_SETCURSOR carries no position, so it is asked for and converted to the client
        // coordinates on_bar is given.
        GetCursorPos(&at);
        ScreenToClient(handle(), &at);
        if (splitter_.on_bar(at)) {
            SetCursor(splitter_.cursor());
            // TRUE ends the processing; otherwise the default handling could set the class cursor
            // again.
            return TRUE;
        }
    }
    m.handled = false;
    return 0;
}

LRESULT main_frame::on_mouse_move(kit::message& m) {
    // These macros keep the sign: an x of -5, left of the client area, would come out of LOWORD as
    // 65531.
    splitter_.move({GET_X_LPARAM(m.lparam), GET_Y_LPARAM(m.lparam)});
    return 0;
}

LRESULT main_frame::on_left_button_down(kit::message& m) {
    splitter_.press({GET_X_LPARAM(m.lparam), GET_Y_LPARAM(m.lparam)});
    m.handled = false;
    return 0;
}

LRESULT main_frame::on_left_button_up(kit::message& m) {
    splitter_.end(drag_end::lay_out_now);
    m.handled = false;
    return 0;
}

LRESULT main_frame::on_kill_focus(kit::message& m) {
    // Once the focus is gone the button's release may never arrive here, so the drag ends now,
    // with a different mode from a normal release.
    splitter_.end(drag_end::record_only);
    m.handled = false;
    return 0;
}

LRESULT main_frame::on_erase_background(kit::message& m) {
    HDC dc = reinterpret_cast<HDC>(m.wparam);
    // A system colour brush belongs to the system and must not be deleted.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &splitter_.bar(), face);
    FillRect(dc, &line_, face);
    return 0;
}

LRESULT main_frame::on_start(kit::message&) {
    views_.start_scan();
    return 0;
}

LRESULT main_frame::on_destroy(kit::message& m) {
    // The window still exists at this point, so its placement can be read.
    if (modern_) keep_placement(handle(), *modern_);
    views_.delete_disks();
    // The parent gets WM_DESTROY before its children are destroyed, so these windows can still
    // take their old procedures back.
    list_subclass_.restore();
    tree_subclass_.restore();
    folder_box_subclass_.restore();
    m.handled = false;
    return 0;
}

LRESULT main_frame::on_notify(kit::message& m) {
    LRESULT result = 0;
    if (views_.notify(*reinterpret_cast<NMHDR*>(m.lparam), result)) return result;
    m.handled = false;
    return 0;
}

LRESULT main_frame::on_set_focus(kit::message&) {
    // Keyboard input belongs in a pane, so the frame passes the focus on; with no pane recorded it
    // keeps it.
    if (focused_pane_) SetFocus(focused_pane_);
    return 0;
}

LRESULT main_frame::on_draw_item(kit::message& m) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(m.lparam);
    // Any owner-drawn combo box is taken for the folder box; other kinds, such as menu items, go
    // on.
    if (item.CtlType != ODT_COMBOBOX) {
        m.handled = false;
        return 0;
    }
    views_.draw_folder_box_item(item);
    return TRUE;
}
