// main_frame creation: the creation handler, step by step, and the child windows it makes.
#include <windows.h>
#include <commctrl.h>

#include "kit/dpi.h"
#include "kit/image_list.h"
#include "kit/module.h"
#include "kit/strings.h"
#include "resources/resource_ids.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"
#include "shell/modern_settings.h"
#include "views/win32/frame_views.h"

namespace {

constexpr int folder_box_separators = 25;
constexpr int folder_box_separator_width = 8;
constexpr int folder_box_drop_height = 180;
constexpr int folder_box_field_height = 16;

constexpr DWORD bar_style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

// For a child window, CreateWindowExA takes the control id in its menu parameter, hence the cast.
HMENU control_id(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

// The child starts at the origin with no size; lay_out_panes gives the panes and strips their real
// places.
HWND create_child(DWORD ex_style, const char* class_name, const char* text, DWORD style, HWND parent, int id) {
    return CreateWindowExA(ex_style, class_name, text, style, 0, 0, 0, 0, parent, control_id(id),
                           kit::app_module().instance(), nullptr);
}

// Passes on the same font handle, not a copy, so the font must live as long as both windows use
// it.
void copy_font(HWND from, HWND to) { SendMessageA(to, WM_SETFONT, SendMessageA(from, WM_GETFONT, 0, 0), FALSE); }

}  // namespace

LRESULT main_frame::on_create(kit::message&) {
    dpi_ = kit::dpi_of(handle());
    splitter_.set_dpi(dpi_, false);
    create_toolbar(IDR_MAIN_FRAME, bar_style | TBSTYLE_TOOLTIPS, IDC_TOOLBAR);

    create_status_bar(kit::load_string(IDS_IDLE_TEXT), bar_style | SBARS_SIZEGRIP, IDC_STATUS_BAR);
    const int parts[] = {kit::scaled(status_first_part_end, dpi_), -1};
    SendMessageA(status_bar(), SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    status_ = status_bar();

    create_folder_box();

    if ((loop_ = kit::app_module().message_loop_of_this_thread())) {
        loop_->add_message_filter(*this);
        loop_->add_idle_handler(*this);
    }

    // A child window that cannot be made stops here; the frame stays without the rest.
    if (!create_panes()) return 0;

    splitter_.forget_drawn_tracker();
    splitter_.set_frame(handle());
    UpdateWindow(handle());

    HINSTANCE instance = kit::app_module().instance();
    list_context_menus_.reset(LoadMenuA(instance, MAKEINTRESOURCEA(IDR_LIST_CONTEXT_MENU)));
    list_context_menu_ = GetSubMenu(list_context_menus_.get(), 0);
    tree_context_menus_.reset(LoadMenuA(instance, MAKEINTRESOURCEA(IDR_TREE_CONTEXT_MENU)));
    tree_context_menu_ = GetSubMenu(tree_context_menus_.get(), 0);

    update_table_.add_target(toolbar(), kit::ui_update_table::toolbar_target);
    update_table_.add_target(folder_box_, kit::ui_update_table::child_window_target);
    update_table_.set_check(ID_VIEW_TOOLBAR, kit::check_state::checked);
    update_table_.set_check(ID_VIEW_STATUS_BAR, kit::check_state::checked);

    subclass_panes();

    SetFocus(navigation_tree_);
    main_menu_ = GetMenu(handle());

    if (settings_.view_type >= 0 && settings_.view_type <= 3)
        set_view_mode(static_cast<view_mode>(settings_.view_type));

    show_tool_bar(settings_.show_tool_bar);
    show_status_bar(settings_.show_status_bar);

    views_.attach(
        frame_context{handle(), navigation_tree_, item_list_, folder_box_, tree_title_, list_title_, status_,
                      main_menu_, list_context_menu_, tree_context_menu_, tree_images_.get(), update_table_,
                      view_settings{settings_.file_widths, settings_.parts_widths, settings_.auto_arrange_icons,
                                    modern_ ? &modern_->views : nullptr}});
    PostMessageA(handle(), start_message, 0, 0);
    return 0;
}

bool main_frame::create_folder_box() {
    HWND bar = toolbar();
    if (!bar) return false;
    TBBUTTON separator{};
    separator.idCommand = IDC_FOLDER_BOX;
    separator.fsStyle = BTNS_SEP;
    // The toolbar's own width of a separator is for 96 DPI.
    if (dpi_ != kit::base_dpi) separator.iBitmap = kit::scaled(folder_box_separator_width, dpi_);
    for (int i = 0; i < folder_box_separators; ++i)
        SendMessageA(bar, TB_INSERTBUTTONA, 0, reinterpret_cast<LPARAM>(&separator));

    // Made at its place and height: a combo box reads its drop height from its creation.
    const RECT place = folder_box_place();
    folder_box_ = CreateWindowExA(
        0, WC_COMBOBOXA, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST,
        place.left, place.top, place.right - place.left, place.bottom - place.top, bar, control_id(IDC_FOLDER_BOX),
        kit::app_module().instance(), nullptr);
    if (!folder_box_) return false;
    copy_font(status_bar(), folder_box_);
    SendMessageA(folder_box_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kit::scaled(folder_box_field_height, dpi_));

    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle();
    tool.uId = reinterpret_cast<UINT_PTR>(folder_box_);
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    if (HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TB_GETTOOLTIPS, 0, 0)))
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return true;
}

RECT main_frame::folder_box_place() const {
    HWND bar = toolbar();
    RECT first{};
    RECT last{};
    SendMessageA(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageA(bar, TB_GETITEMRECT, folder_box_separators - 1, reinterpret_cast<LPARAM>(&last));
    return RECT{first.left, first.top, (last.left + last.right) / 2,
                first.bottom + kit::scaled(folder_box_drop_height, dpi_)};
}

void main_frame::place_folder_box() {
    const RECT place = folder_box_place();
    SetWindowPos(folder_box_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(folder_box_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kit::scaled(folder_box_field_height, dpi_));
}

HWND main_frame::create_title_strip(const char* text, HWND font_source) {
    HWND strip =
        create_child(WS_EX_STATICEDGE, WC_STATICA, text,
                     WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTERIMAGE | SS_NOPREFIX | SS_LEFTNOWORDWRAP, handle(), 0);
    if (strip) copy_font(font_source, strip);
    return strip;
}

bool main_frame::create_panes() {
    // The list shares its image lists: the frame owns them and outlives the list.
    item_list_ = create_child(WS_EX_CLIENTEDGE, WC_LISTVIEWA, nullptr,
                              WS_CHILD | WS_VISIBLE | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, handle(), IDC_ITEM_LIST);
    if (!item_list_) return false;
    tree_images_ = kit::load_masked_image_list(IDB_TREE_IMAGES, 16, 5, kit::magenta, dpi_);
    small_list_images_ = kit::load_masked_image_list(IDB_LIST_SMALL_IMAGES, 16, 10, kit::magenta, dpi_);
    large_list_images_ = kit::load_masked_image_list(IDB_LIST_LARGE_IMAGES, 32, 10, kit::magenta, dpi_);
    ListView_SetImageList(item_list_, small_list_images_.get(), LVSIL_SMALL);
    ListView_SetImageList(item_list_, large_list_images_.get(), LVSIL_NORMAL);
    const LONG_PTR style = GetWindowLongPtrA(item_list_, GWL_STYLE);
    SetWindowLongPtrA(item_list_, GWL_STYLE, (style & ~LVS_TYPEMASK) | LVS_REPORT);
    ListView_SetExtendedListViewStyle(item_list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    if (!(list_title_ = create_title_strip("", item_list_))) return false;

    navigation_tree_ =
        create_child(WS_EX_CLIENTEDGE, WC_TREEVIEWA, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES,
                     handle(), IDC_NAVIGATION_TREE);
    if (!navigation_tree_) return false;

    if (!(tree_title_ = create_title_strip(" All Folders", navigation_tree_))) return false;

    measure_title_strip();
    TreeView_SetImageList(navigation_tree_, tree_images_.get(), TVSIL_NORMAL);
    return true;
}

void main_frame::measure_title_strip() {
    // Measured on the strip's own device context, as the system gives it.
    kit::window_dc dc(tree_title_);
    TEXTMETRICA metrics{};
    if (dc && GetTextMetricsA(dc.get(), &metrics))
        title_strip_height_ = metrics.tmHeight + metrics.tmDescent + metrics.tmExternalLeading;
}

// Focus changes and Tab keys pass through subclass_message only from here on, so the controls must
// exist by now.
void main_frame::subclass_panes() {
    list_subclass_.attach(item_list_, *this);
    tree_subclass_.attach(navigation_tree_, *this);
    folder_box_subclass_.attach(folder_box_, *this);
}
