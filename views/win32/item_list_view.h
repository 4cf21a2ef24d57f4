// item_list_view: the item list of the right pane (IDC_ITEM_LIST), filled from the
// rows of views/item_list_rows.h and answering the list's notifications.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "views/view_policy.h"
#include "kit/message_map.h"
#include "views/item_list_columns.h"
#include "views/item_list_rows.h"
#include "views/item_list_sort.h"
#include "views/win32/display_text.h"
#include "views/win32/frame_views.h"
#include "views/win32/list_view_host.h"

class volume_list;
struct found_item;

class item_list_view {
public:
    // The frame's windows and menus stay the frame's; volumes and host outlive the view.
    // In modern mode the list asks for its texts in UTF-16 and names that are UTF-8
    // are answered as such.
    item_list_view(const frame_context& frame, const volume_list& volumes, list_view_host& host,
                   const view_policy& policy);

    // Fills the list with the contents of a tree item: the partitions for the
    // root (the other two arguments unused), else the directory inode (0: the
    // volume's root directory) of volumes[volume_index].
    void show_contents(HTREEITEM item, std::size_t volume_index, item_id folder);
    // Stores the sort and sorts the list by it.
    void sort_list(int column, int direction);

    // Notifications of the list and of its column header; false for any other.
    bool notify(NMHDR& header, LRESULT& result);
    // The arrange commands (by Name, Type, Size, Date); false for any other.
    bool command(const kit::command& c);

    // Selects and focuses the first row of this name, alone; false when there is none.
    bool select_row_named(const std::string& name);

    // A search's results (found_list.cpp): the list empties into the search's
    // columns, titled for the folder searched, and the rows come as they are found.
    void show_found_start(HTREEITEM scope, const std::string& title);
    void add_found(const std::vector<found_item>& found, std::int32_t partition_index);
    // The search ended: the rows take the list's sort and the columns their widths.
    void found_finished();
    bool shows_found() const noexcept { return state_.list_shows_found; }

    const list_state& state() const noexcept { return state_; }
    const list_rows& rows() const noexcept { return rows_; }
    // The tree item whose contents are shown; null before the first fill.
    HTREEITEM container() const noexcept { return container_; }

private:
    void fill_partition_list();
    void fill_directory_list(HTREEITEM item, std::size_t volume_index, item_id folder);
    void sort_items();
    void use_layout(list_layout layout);
    void insert_rows();
    void insert_row(std::size_t r, int columns);
    void attach_arrange_menu(int menu_id);
    void arrange();

    // Modern mode (item_list_fit.cpp): the columns the user did not size fitted
    // to their texts and titles, the header's sort arrow, and Explorer's sizes.
    void fit_columns();
    void show_sort_arrow();
    bool is_size_column(int column) const noexcept;
    std::wstring modern_size_text(const list_row& row) const;
    std::wstring cell_text(const list_row& row, int column);

    LRESULT on_display_info(NMHDR& header);
    LRESULT on_wide_display_info(NMHDR& header);
    LRESULT on_column_click(NMHDR& header);
    LRESULT on_item_activate(NMHDR& header);
    LRESULT on_delete_all_items(NMHDR& header);
    // A locked drive's row in grey text: the list under Wine draws no ghosted icon.
    LRESULT on_custom_draw(NMHDR& header);
    LRESULT on_column_width_changed(NMHDR& header);
    static const std::array<kit::notify_entry<item_list_view>, 6> list_notifications;
    static const std::array<kit::notify_entry<item_list_view>, 6> header_notifications;

    frame_context frame_;
    const volume_list& volumes_;
    list_view_host& host_;
    view_policy policy_;
    list_rows rows_;
    list_state state_;
    list_cell_texts texts_;
    wide_answers wide_texts_;
    HTREEITEM container_ = nullptr;
    // The widths being set are the views' own, not the user's.
    bool fitting_ = false;
    // The folders' sort while a search's results are shown.
    std::pair<int, int> folder_sort_{0, 1};
};

// The bit of modern_view_settings::sized_columns for a column of a layout.
std::uint32_t sized_column_bit(list_layout layout, int column) noexcept;
