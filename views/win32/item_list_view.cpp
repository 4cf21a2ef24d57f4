// item_list_view: filling, sorting and opening the rows of the item list.
#include "views/win32/item_list_view.h"

#include <optional>
#include <string>

#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "kit/module.h"
#include "resources/resource_ids.h"
#include "views/modern_messages.h"
#include "views/volume_list.h"

namespace {

// Bounds the column index before it is used on the settings' width arrays: columns 0 to 7 have a
// slot, and a change to column 8 or higher is not stored.
constexpr int saved_width_slots = 8;

// Keeps a window from repainting while it is changed item by item; it repaints
// once, when the scope ends, also when an error leaves it early.
class redraw_paused {
public:
    explicit redraw_paused(HWND window) noexcept : window_(window) { SendMessageA(window_, WM_SETREDRAW, FALSE, 0); }
    // Turning redraw back on does not by itself bring the changed rows to the screen, so the whole
    // window is invalidated afterwards.
    ~redraw_paused() {
        SendMessageA(window_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(window_, nullptr, TRUE);
    }
    // A copy would turn painting back on when it was destroyed, while the first scope was still
    // changing the window.
    redraw_paused(const redraw_paused&) = delete;
    redraw_paused& operator=(const redraw_paused&) = delete;

private:
    HWND window_;
};

// The first pop-up of a menu resource, as a menu of its own.
HMENU load_popup(int menu_id) {
    // Null comes back when the resource cannot be loaded or its first entry is no pop-up;
    // replace_submenu accepts that and leaves the menu as it was.
    HMENU bar = LoadMenuA(kit::app_module().instance(), MAKEINTRESOURCEA(menu_id));
    if (!bar) return nullptr;
    HMENU popup = GetSubMenu(bar, 0);
    // RemoveMenu detaches the pop-up without destroying it. Without this step DestroyMenu would
    // take the pop-up down with its bar. From here the caller owns it.
    if (popup) RemoveMenu(bar, 0, MF_BYPOSITION);
    DestroyMenu(bar);
    return popup;
}

// Gives the item `command` of `menu` (searched through its pop-ups) a new
// submenu; the one it replaces is destroyed. Each menu keeps a copy of its own,
// so that destroying one menu never destroys another's submenu.
void replace_submenu(HMENU menu, UINT command, HMENU submenu) {
    // Ownership of `submenu` passes in on every path: it ends up in the menu or is destroyed here,
    // so the caller must not use or free it afterwards.
    if (!menu || !submenu) {
        if (submenu) DestroyMenu(submenu);
        return;
    }
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    if (!GetMenuItemInfoA(menu, command, FALSE, &info)) {
        DestroyMenu(submenu);
        return;
    }
    // The old handle has to be read out before the same structure is reused to set the new one.
    HMENU replaced = info.hSubMenu;
    info.hSubMenu = submenu;
    if (!SetMenuItemInfoA(menu, command, FALSE, &info)) {
        DestroyMenu(submenu);
        return;
    }
    // Destroyed only after the new submenu is in place; when the set fails, the item still refers
    // to the old one.
    if (replaced) DestroyMenu(replaced);
}

// Passed to the sort callback by address. It can live on the stack of sort_items because
// LVM_SORTITEMS returns only when the sorting is finished.
struct sort_context {
    const list_rows& rows;
    sort_key key;
};

// The list hands over the lParam of two items, which insert_row set to indexes into the rows.
// Sorting therefore moves only the list's items; the rows keep their places and the indexes stay
// valid.
int CALLBACK compare_items(LPARAM a, LPARAM b, LPARAM sort) noexcept {
    const auto& context = *reinterpret_cast<const sort_context*>(sort);
    const list_row* first = context.rows.find(a);
    const list_row* second = context.rows.find(b);
    // An index without a row compares as equal, so no order is made up for it.
    if (!first || !second) return 0;
    return compare_rows(*first, *second, context.key);
}

}  // namespace

// Both display requests are listed because the list's Unicode setting decides whether it asks with
// the A or the W form; the two handlers answer with different text types.
const std::array<kit::notify_entry<item_list_view>, 6> item_list_view::list_notifications = {{
    {IDC_ITEM_LIST, LVN_GETDISPINFOA, &item_list_view::on_display_info},
    {IDC_ITEM_LIST, LVN_GETDISPINFOW, &item_list_view::on_wide_display_info},
    {IDC_ITEM_LIST, LVN_COLUMNCLICK, &item_list_view::on_column_click},
    {IDC_ITEM_LIST, LVN_ITEMACTIVATE, &item_list_view::on_item_activate},
    {IDC_ITEM_LIST, LVN_DELETEALLITEMS, &item_list_view::on_delete_all_items},
    {IDC_ITEM_LIST, NM_CUSTOMDRAW, &item_list_view::on_custom_draw},
}};

// Every way a column's width ends up changed by the user. Windows' list view
// passes the header's item changes on; Wine's passes on only the end of a
// divider drag and the divider double-click, so those count too.
const std::array<kit::notify_entry<item_list_view>, 6> item_list_view::header_notifications = {{
    {0, HDN_ITEMCHANGEDA, &item_list_view::on_column_width_changed},
    {0, HDN_ITEMCHANGEDW, &item_list_view::on_column_width_changed},
    {0, HDN_ENDTRACKA, &item_list_view::on_column_width_changed},
    {0, HDN_ENDTRACKW, &item_list_view::on_column_width_changed},
    {0, HDN_DIVIDERDBLCLICKA, &item_list_view::on_column_width_changed},
    {0, HDN_DIVIDERDBLCLICKW, &item_list_view::on_column_width_changed},
}};

// Copies the frame context and the policy but keeps only references to the volumes and the host.
// The text format is settled here, before the view inserts a row, since every cell is later filled
// by a display request in that format.
item_list_view::item_list_view(const frame_context& frame, const volume_list& volumes, list_view_host& host,
                               const view_policy& policy)
    : frame_(frame), volumes_(volumes), host_(host), policy_(policy) {
    // Made by an ANSI frame, the list asks its parent in ANSI, and an ANSI answer is
    // read in the code page.
    if (policy_.unicode_names) SendMessageW(frame_.item_list, LVM_SETUNICODEFORMAT, TRUE, 0);
}

// Switches the list to another tree item: the state and menus first, then the rows, then the
// order, and last the column widths, which depend on the texts now in the list.
void item_list_view::show_contents(HTREEITEM item, std::size_t volume_index, item_id folder) {
    const bool is_root = item == host_.root_item();
    // Leaving a search's results brings back the sort the folders had before it. This must be
    // tested before the fill, because use_layout clears list_shows_found.
    if (state_.list_shows_found) state_.sort_by(folder_sort_.first, folder_sort_.second);
    state_.begin_showing(is_root);
    // on_item_activate looks for the opened row among the children of this item, so it has to
    // change together with the rows.
    container_ = item;
    frame_.update_table.set_enabled(ID_UP_ONE_LEVEL, !is_root);
    if (is_root) {
        attach_arrange_menu(IDR_ARRANGE_PARTITIONS_MENU);
        fill_partition_list();
    } else {
        attach_arrange_menu(IDR_ARRANGE_FILES_MENU);
        fill_directory_list(item, volume_index, folder);
    }
    if (frame_.settings.auto_arrange_icons) arrange();
    const modern_view_settings* remembered = policy_.explorer_sorting ? frame_.settings.modern : nullptr;
    // A negative column means that no sort was remembered, and the current one stays. The
    // partitions never take the remembered sort, since it belongs to the folders' columns.
    if (!is_root && remembered && remembered->sort_column >= 0)
        state_.sort_by(remembered->sort_column, remembered->sort_direction);
    sort_list(state_.sort_column, state_.sort_direction);
    if (policy_.explorer_sorting) fit_columns();
}

void item_list_view::sort_list(int column, int direction) {
    state_.sort_by(column, direction);
    sort_items();
}

// Sorts by the stored state without changing it. Callers that want another order update state_
// first, as sort_list and on_column_click do.
void item_list_view::sort_items() {
    sort_context context{rows_, state_.key()};
    // These two depend on the mode, not on what the user clicked, so they are set on this sort's
    // own copy of the key.
    context.key.folders_first = policy_.explorer_sorting;
    context.key.shown_names = policy_.unicode_names;
    SendMessageA(frame_.item_list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context),
                 reinterpret_cast<LPARAM>(&compare_items));
    if (!policy_.explorer_sorting) return;
    show_sort_arrow();
    // Only a folder's sort is remembered. Both flags are needed because list_shows_files is also
    // true for a search's results.
    if (state_.list_shows_files && !state_.list_shows_found && frame_.settings.modern) {
        frame_.settings.modern->sort_column = state_.sort_column;
        frame_.settings.modern->sort_direction = state_.sort_direction;
    }
}

void item_list_view::fill_partition_list() {
    // The items go before rows_ is refilled: each one holds an index into it, and an old item
    // asking for its text later would be answered from a different row.
    SendMessageA(frame_.item_list, LVM_DELETEALLITEMS, 0, 0);
    use_layout(list_layout::partitions);
    host_.sync_folder_box(host_.root_item());
    set_display_text(frame_.list_title, contents_title(my_computer_text), policy_);
    fill_partition_rows(rows_, volumes_, host_.locked_partitions());
    insert_rows();
}

void item_list_view::fill_directory_list(HTREEITEM item, std::size_t volume_index, item_id folder) {
    SendMessageA(frame_.item_list, LVM_DELETEALLITEMS, 0, 0);
    use_layout(list_layout::files);
    host_.sync_folder_box(item);
    set_display_text(frame_.list_title, contents_title(host_.item_path(item)), policy_);
    std::optional<std::string> failure;
    std::string reason;
    try {
        // volume_index has to be valid for volumes_; it is used here without a check. Only an
        // ext2fs_error is turned into a message, and other exceptions leave the function.
        fill_directory_rows(rows_, *volumes_[volume_index].volume, static_cast<std::int32_t>(volume_index), folder);
    } catch (const ext2fs::ext2fs_error& e) {
        failure = error_while_text(e, "scaning directory.");
        reason = reason_of(e);
    }
    // The rows read before a failure are listed all the same.
    insert_rows();
    // Reported after the rows are in the list. The host gets either the folder with the bare
    // reason or the ready-made sentence, never both.
    if (failure && policy_.plain_notices)
        host_.report_damaged_folder(item, reason);
    else if (failure)
        host_.report_error(*failure);
}

void item_list_view::use_layout(list_layout layout) {
    HWND list = frame_.item_list;
    LVCOLUMNA first{};
    first.mask = LVCF_WIDTH;
    // Stays -1 if the list has no column 0 to report. That forces the columns to be built on the
    // first fill, even when the wanted layout equals the state's initial one.
    first.cx = -1;
    SendMessageA(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&first));
    if (state_.layout() != layout || first.cx == -1) {
        // Deleting column 0 moves the next one into its place, so the loop repeats index 0 until
        // the message fails on a list without columns.
        while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {}
        // A search's columns are fitted each time, never remembered.
        std::array<std::int32_t, 8> unsized;
        unsized.fill(-1);
        const auto& widths = layout == list_layout::files        ? frame_.settings.file_widths
                             : layout == list_layout::partitions ? frame_.settings.parts_widths
                                                                 : unsized;
        const auto columns = list_columns(layout);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            LVCOLUMNA column{};
            column.mask = LVCF_TEXT | LVCF_FMT;
            column.fmt = columns[c].alignment == column_alignment::right ? LVCFMT_RIGHT : LVCFMT_LEFT;
            column.pszText = const_cast<char*>(columns[c].title);
            // -1 stands for a width never set. LVCF_WIDTH is then left out and the control picks
            // the width, instead of being given -1 as a number.
            if (widths[c] != -1) {
                column.mask |= LVCF_WIDTH;
                column.cx = widths[c];
            }
            SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
        }
    }
    // The two flags together tell the layouts apart: partitions give false and false, files true
    // and false, a search's results true and true.
    state_.list_shows_files = layout != list_layout::partitions;
    state_.list_shows_found = layout == list_layout::found;
}

void item_list_view::insert_rows() {
    HWND list = frame_.item_list;
    const redraw_paused paused(list);
    // Only lets the list reserve memory for the rows in one go; the items themselves are still
    // added one at a time.
    SendMessageA(list, LVM_SETITEMCOUNT, rows_.size(), 0);
    const int columns = static_cast<int>(list_columns(state_.layout()).size());
    for (std::size_t r = 0; r < rows_.size(); ++r) insert_row(r, columns);
}

void item_list_view::insert_row(std::size_t r, int columns) {
    HWND list = frame_.item_list;
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = static_cast<int>(r);
    // Texts and images are not stored in the list. It asks for them when it needs them, and
    // on_display_info or on_wide_display_info answers from the row.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.iImage = I_IMAGECALLBACK;
    // The link from item to row. Display requests, sorting, drawing and opening all find the row
    // by this index, so rows_ must not be reordered while its items are listed.
    item.lParam = static_cast<LPARAM>(r);
    // The position the list really gave the item, which the calls below use instead of r. It is -1
    // when the insertion failed, and the row is then left out.
    const auto index = SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    if (index < 0) return;
    // A locked drive looks as it does in the tree: ghosted.
    if (rows_[r].locked) ListView_SetItemState(list, static_cast<int>(index), LVIS_CUT, LVIS_CUT);
    // Column 0 came with the item itself. For a layout of four columns this sets cells 1, 2 and 3.
    for (int c = 1; c < columns; ++c) {
        LVITEMA cell{};
        cell.iSubItem = c;
        cell.pszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
    }
}

void item_list_view::attach_arrange_menu(int menu_id) {
    replace_submenu(frame_.main_menu, ID_ARRANGE_ICONS, load_popup(menu_id));
    replace_submenu(frame_.list_context_menu, ID_ARRANGE_ICONS, load_popup(menu_id));
}

void item_list_view::arrange() { SendMessageA(frame_.item_list, LVM_ARRANGE, LVA_DEFAULT, 0); }

bool item_list_view::notify(NMHDR& header, LRESULT& result) {
    if (header.hwndFrom == frame_.item_list)
        return kit::dispatch_notify<item_list_view>(*this, list_notifications, header, result);
    // The header is a window of its own with its own handle, so its notifications do not match the
    // test above. The null test keeps a list without a header from matching a null sender.
    const auto column_header = reinterpret_cast<HWND>(SendMessageA(frame_.item_list, LVM_GETHEADER, 0, 0));
    if (!column_header || header.hwndFrom != column_header) return false;
    return kit::dispatch_notify<item_list_view>(*this, header_notifications, header, result);
}

bool item_list_view::command(const kit::command& c) {
    std::optional<arrange_by> by;
    switch (c.id) {
        case ID_ARRANGE_BY_NAME: by = arrange_by::name; break;
        case ID_ARRANGE_BY_TYPE: by = arrange_by::type; break;
        case ID_ARRANGE_BY_SIZE: by = arrange_by::size; break;
        case ID_ARRANGE_BY_DATE: by = arrange_by::date; break;
        default: return false;
    }
    // The column for a command depends on the layout being shown. The direction is 1 each time, so
    // choosing the same command twice does not reverse the order.
    sort_list(arrange_column(*by, state_.layout()), 1);
    return true;
}

LRESULT item_list_view::on_display_info(NMHDR& header) {
    auto& item = reinterpret_cast<NMLVDISPINFOA&>(header).item;
    const list_row* row = rows_.find(item.lParam);
    if (!row) return 0;
    // A request may ask for the text, the image or both; only the members named in the mask are
    // filled in. The list reads the text after this handler has returned, so the pointer must not
    // lead to a local string.
    if (item.mask & LVIF_TEXT)
        item.pszText = const_cast<char*>(texts_.text(*row, state_.layout(), item.iSubItem, volumes_));
    // The kind's number is the image's index, so the order of item_kind and that of the image list
    // have to agree.
    if (item.mask & LVIF_IMAGE) item.iImage = static_cast<int>(row->kind);
    return 0;
}

LRESULT item_list_view::on_wide_display_info(NMHDR& header) {
    auto& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
    const list_row* row = rows_.find(item.lParam);
    if (!row) return 0;
    if (item.mask & LVIF_TEXT) {
        const char* text = texts_.text(*row, state_.layout(), item.iSubItem, volumes_);
        // Column 0 is the name in both layouts; the other cells are the program's own texts.
        if (policy_.explorer_sizes && is_size_column(item.iSubItem))
            item.pszText = const_cast<wchar_t*>(wide_texts_.keep(modern_size_text(*row)));
        else
            item.pszText =
                const_cast<wchar_t*>(item.iSubItem == 0 ? wide_texts_.name(text, policy_) : wide_texts_.own_text(text));
    }
    if (item.mask & LVIF_IMAGE) item.iImage = static_cast<int>(row->kind);
    return 0;
}

LRESULT item_list_view::on_column_click(NMHDR& header) {
    // The state works out the new column and direction from the click; sort_items then applies
    // them as they stand.
    state_.click_column(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
    sort_items();
    return 0;
}

LRESULT item_list_view::on_item_activate(NMHDR&) {
    HWND list = frame_.item_list;
    // With several rows selected, or none, nothing is opened.
    if (SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0) != 1) return 0;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    // Starting from -1 makes the search include the first item.
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (item.iItem < 0 || !SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    const list_row* row = rows_.find(item.lParam);
    if (!row) return 0;
    if (row->kind != item_kind::directory && row->kind != item_kind::partition) {
        if (policy_.opens_files) host_.open_item(*row);
        return 0;
    }
    // A search's folder is shown where it lies.
    if (!row->folder.empty()) {
        // The two parts are joined without a separator, so `folder` must end in one: "LABEL/dir/"
        // and "sub" give "LABEL/dir/sub".
        host_.open_path(row->folder + row->name);
        return 0;
    }
    // The row's own name is the item's text, whole: no text buffer can cut it short.
    host_.open_child(container_, row->name);
    return 0;
}

bool item_list_view::select_row_named(const std::string& name) {
    HWND list = frame_.item_list;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    // Goes through the items as they are sorted on screen, so of two rows with the same name the
    // upper one is chosen.
    for (int i = 0; i < count; ++i) {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) continue;
        const list_row* row = rows_.find(item.lParam);
        if (!row || row->name != name) continue;
        // Index -1 addresses all items at once. Clearing them first leaves the found row as the
        // only one selected.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list, i, FALSE);
        return true;
    }
    return false;
}

LRESULT item_list_view::on_custom_draw(NMHDR& header) {
    auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
    // Without this answer to the first stage the list would not send the per-item stage, and no
    // row could be coloured.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const list_row* row = rows_.find(static_cast<std::intptr_t>(draw.nmcd.lItemlParam));
    if (row && row->locked) draw.clrText = GetSysColor(COLOR_GRAYTEXT);
    return CDRF_DODEFAULT;
}

LRESULT item_list_view::on_delete_all_items(NMHDR&) {
    // No notification per item: nothing is kept per item beyond the rows.
    return TRUE;
}

LRESULT item_list_view::on_column_width_changed(NMHDR& header) {
    // The A and W forms differ only in their texts, which are not read here.
    const auto& change = reinterpret_cast<NMHEADERA&>(header);
    const int column = change.iItem;
    // The views' own fitting is not the user's sizing; a search's columns are not kept.
    if (fitting_ || column < 0 || column >= saved_width_slots || state_.list_shows_found) return 0;
    int width = 0;
    // For a drag from 100 to 140 pixels the notification carries 140 while the header may still
    // report 100. The other notifications are answered by asking the header.
    const bool drag_end = header.code == HDN_ENDTRACKA || header.code == HDN_ENDTRACKW;
    if (drag_end && change.pitem && (change.pitem->mask & HDI_WIDTH)) {
        // The header may take the width only after this notification.
        width = change.pitem->cxy;
    } else {
        HDITEMA item{};
        item.mask = HDI_WIDTH;
        if (!SendMessageA(header.hwndFrom, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
            return 0;
        width = item.cxy;
    }
    auto& widths = state_.list_shows_files ? frame_.settings.file_widths : frame_.settings.parts_widths;
    widths[static_cast<std::size_t>(column)] = width;
    // Adds this column's bit and leaves the others set, so that fit_columns can tell the user's
    // widths from its own.
    if (policy_.explorer_sorting && frame_.settings.modern)
        frame_.settings.modern->sized_columns |= sized_column_bit(state_.layout(), column);
    return 0;
}
