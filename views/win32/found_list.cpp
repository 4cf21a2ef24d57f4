// found_list: the item list in a search's results, filled as the search finds.
#include <windows.h>
#include <commctrl.h>

#include <iterator>

#include "resources/resource_ids.h"
#include "views/background_search.h"
#include "views/win32/item_list_view.h"

void item_list_view::show_found_start(HTREEITEM scope, const std::string& title) {
    if (!state_.list_shows_found) folder_sort_ = {state_.sort_column, state_.sort_direction};
    SendMessageA(frame_.item_list, LVM_DELETEALLITEMS, 0, 0);
    rows_.clear();
    container_ = scope;
    attach_arrange_menu(IDR_ARRANGE_FILES_MENU);
    use_layout(list_layout::found);
    // In the order found, no column's arrow, until the search ends or a column is clicked.
    state_.sort_by(-1, 1);
    set_display_text(frame_.list_title, title, policy_);
    // Room for what comes; the columns fit their texts once the search ends.
    constexpr int start_widths[] = {180, 280, 70, 90, 130, 80};
    for (int c = 0; c < static_cast<int>(std::size(start_widths)); ++c)
        SendMessageW(frame_.item_list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), MAKELPARAM(start_widths[c], 0));
    show_sort_arrow();
}

void item_list_view::add_found(const std::vector<found_item>& found, std::int32_t partition_index) {
    if (found.empty()) return;
    const std::size_t first = rows_.size();
    for (const found_item& f : found) {
        list_row row;
        row.size = f.item.size;
        row.number = f.item.id.low;
        row.id = f.item.id;
        row.mtime = f.item.mtime.seconds;
        row.mode = f.item.mode;
        row.kind = f.item.kind;
        row.name = f.item.name;
        row.partition_index = partition_index;
        row.folder = f.folder + '/';
        rows_.append(std::move(row));
    }
    // At the end, in the order found; the list is sorted when the search ends.
    HWND list = frame_.item_list;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    const int columns = static_cast<int>(list_columns(list_layout::found).size());
    for (std::size_t r = first; r < rows_.size(); ++r) insert_row(r, columns);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void item_list_view::found_finished() {
    // A result this large stays in the order found, in the columns it came in:
    // sorting and measuring it would hold the window for seconds; a click on a
    // column sorts it all the same.
    constexpr std::size_t sorted_at_most = 20000;
    if (rows_.size() > sorted_at_most) return;
    if (state_.sort_column < 0) state_.sort_by(0, 1);
    sort_items();
    fit_columns();
}
