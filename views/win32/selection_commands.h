// selection_commands: what the views do with a selection: the status bar's count
// and total with the counters behind them, the context menus of the tree and the
// list with the context item, the entries made for tree items and list rows, and
// the commands "P&roperties" (ID_PROPERTIES) and "&Copy to ..." (ID_COPY_TO).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views/view_policy.h"
#include "volume/dir_entry.h"
#include "kit/error_box_call.h"
#include "kit/message_map.h"
#include "views/item_list_rows.h"
#include "views/win32/frame_views.h"
#include "views/win32/list_menu_extras.h"
#include "views/win32/property_sheet.h"

class item_list_view;
class navigation_tree;
class volume_list;

class selection_commands {
public:
    // The frame's windows stay the frame's; the volumes, the tree and the list
    // outlive this object. Errors go to `error_box`, owned by the frame, or by
    // the copy dialog while a copy runs.
    selection_commands(const frame_context& frame, const volume_list& volumes, const navigation_tree& tree,
                       const item_list_view& list, kit::error_box_call error_box, const view_policy& policy);

    // Modern mode: read failures and a copy without a selection go to plain boxes.
    void set_notice(kit::notice_call notice) { notice_ = std::move(notice); }

    // The list was filled anew: no row is selected.
    void list_filled();
    // The status bar's first field: the count ("%u object(s) selected", or every
    // row's "%u object(s)"); its second: the kilobyte total of the selection, or of every row.
    void update_status(std::uint32_t count, std::uint64_t bytes);

    // Right-clicks of the tree and the list and the list's selection changes;
    // false for every other notification.
    bool notify(NMHDR& header, LRESULT& result);
    // ID_PROPERTIES and ID_COPY_TO; false for every other command.
    bool command(const kit::command& c);
    // The context menus where the keyboard opens them, at a point of the screen:
    // the list's, or the tree's for `item` (none for the root).
    void show_list_menu_at(POINT screen);
    void show_tree_menu_at(HTREEITEM item, POINT screen);
    // A pane got the keyboard focus.
    void pane_focused(HWND pane);
    // The tree's selection changed.
    void clear_context_item() noexcept { context_item_ = nullptr; }
    // Items added to the list's context menu while it is up (modern mode); null for none.
    void set_list_menu_extras(list_menu_extras* extras) noexcept { list_menu_extras_ = extras; }

    // The entry of a tree item (none: the tree's selected item); false, with a
    // message if its inode could not be read, for the root or an unreadable item.
    bool entry_from_tree_item(HTREEITEM item, dir_entry& entry);
    // The entry of a list row; false, with a message, when its inode cannot be read.
    bool entry_from_row(const list_row& row, dir_entry& entry);
    // The item path of the folder that holds a row: the list's, or a search row's own.
    std::string folder_of(const list_row& row) const;
    // The selection of the focused pane; false when the tree's item has no entry.
    bool collect_selection(std::vector<dir_entry>& entries);
    void show_properties(const kit::command& c);
    void copy_to(const kit::command& c);

    // Modern mode's partition page: where drive N's bytes come from.
    void set_drive_source(std::function<drive_origin(std::uint8_t)> source) { drive_source_ = std::move(source); }

    std::uint32_t selected_count() const noexcept { return selected_count_; }
    std::uint64_t selected_bytes() const noexcept { return selected_bytes_; }
    HTREEITEM context_item() const noexcept { return context_item_; }
    const dir_entry& properties_entry() const noexcept { return properties_entry_; }

private:
    LRESULT on_tree_right_click(NMHDR& header);
    LRESULT on_list_right_click(NMHDR& header);
    LRESULT on_list_item_changed(NMHDR& header);
    static const std::array<kit::notify_entry<selection_commands>, 3> notifications;
    static const std::array<kit::command_entry<selection_commands>, 2> command_table;

    void count_selected_rows();
    bool read_inode(std::size_t volume_index, item_id inode, dir_entry& entry);
    void report(const std::string& text);
    // An item whose inode could not be read: the classic sentence, or modern mode's.
    void report_unreadable(const std::exception& error, const std::string& classic_activity,
                           const std::string& item_path);
    void show_menu(HMENU menu, UINT flags) const;

    frame_context frame_;
    const volume_list& volumes_;
    const navigation_tree& tree_;
    const item_list_view& list_;
    kit::error_box_call error_box_;
    kit::notice_call notice_;
    view_policy policy_;

    std::uint32_t selected_count_ = 0;
    std::uint64_t selected_bytes_ = 0;
    HTREEITEM context_item_ = nullptr;
    HWND focused_pane_ = nullptr;
    list_menu_extras* list_menu_extras_ = nullptr;
    std::function<drive_origin(std::uint8_t)> drive_source_;
    // Filled by every Properties command; kept until the next one.
    dir_entry properties_entry_;
};
