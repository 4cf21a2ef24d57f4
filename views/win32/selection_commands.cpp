// selection_commands: counters and status texts, the two context menus, entries of
// tree items and rows, and the Properties and Copy to commands.
#include "views/win32/selection_commands.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "copy/host_target_files.h"
#include "copy/win32/copy_progress_dialog.h"
#include "base/error_while_text.h"
#include "base/ext2fs_error.h"
#include "volume/mounted_volume.h"
#include "resources/resource_ids.h"
#include "views/kind_names.h"
#include "views/modern_messages.h"
#include "views/size_text.h"
#include "disk/partition.h"
#include "views/volume_list.h"
#include "kit/explorer_sizes.h"
#include "views/win32/copy_zone.h"
#include "views/win32/folder_browser.h"
#include "views/win32/modern_folder_picker.h"
#include "views/win32/item_list_view.h"
#include "views/win32/navigation_tree.h"
#include "views/win32/property_sheet.h"

namespace {

constexpr int status_text_buffer = 256;

// Modern mode counts a partition's length too, so a selected partition shows its size.
bool counts_in_total(item_kind kind, const view_policy& policy) noexcept {
    // The classic total leaves partitions out.
    if (kind == item_kind::partition) return policy.explorer_sizes;
    return kind == item_kind::regular_file || kind == item_kind::link;
}

// The tree shows a partition with one picture when it is selected and another when it is not, so
// both must be tested.
bool is_partition_image(int image) noexcept {
    return image == static_cast<int>(tree_image::partition) ||
           image == static_cast<int>(tree_image::selected_partition);
}

// The next list item after `after` (-1: from the start) with the state, or -1.
int next_list_item(HWND list, int after, UINT state) noexcept {
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(state, 0)));
}

// The item value of a list item; false when the item cannot be read.
bool item_value(HWND list, int item, LPARAM& value) noexcept {
    // Only the item's value is asked for. It is the key that list_.rows().find turns into a row.
    LVITEMA read{};
    read.mask = LVIF_PARAM;
    read.iItem = item;
    if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read))) return false;
    value = read.lParam;
    return true;
}

}  // namespace

const std::array<kit::notify_entry<selection_commands>, 3> selection_commands::notifications{{
    {IDC_NAVIGATION_TREE, static_cast<UINT>(NM_RCLICK), &selection_commands::on_tree_right_click},
    {IDC_ITEM_LIST, static_cast<UINT>(NM_RCLICK), &selection_commands::on_list_right_click},
    {IDC_ITEM_LIST, static_cast<UINT>(LVN_ITEMCHANGED), &selection_commands::on_list_item_changed},
}};

const std::array<kit::command_entry<selection_commands>, 2> selection_commands::command_table{{
    {ID_PROPERTIES, ID_PROPERTIES, &selection_commands::show_properties},
    {ID_COPY_TO, ID_COPY_TO, &selection_commands::copy_to},
}};

selection_commands::selection_commands(const frame_context& frame, const volume_list& volumes,
                                       const navigation_tree& tree, const item_list_view& list,
                                       kit::error_box_call error_box, const view_policy& policy)
    : frame_(frame), volumes_(volumes), tree_(tree), list_(list), error_box_(std::move(error_box)), policy_(policy) {}

bool selection_commands::notify(NMHDR& header, LRESULT& result) {
    return kit::dispatch_notify<selection_commands>(*this, notifications, header, result);
}

bool selection_commands::command(const kit::command& c) {
    return kit::dispatch_command<selection_commands>(*this, command_table, c);
}

// Dropping the context item means that a later command in the tree works on the tree's own
// selection, not on an item right-clicked before the focus moved.
void selection_commands::pane_focused(HWND pane) {
    focused_pane_ = pane;
    context_item_ = nullptr;
}

// A newly filled list has no selection. The count of 0 makes update_status describe all of the
// rows instead.
void selection_commands::list_filled() {
    selected_count_ = 0;
    selected_bytes_ = 0;
    update_status(0, 0);
}

// Part 0 gets the count and part 1 the size. With a count above 0 both come from the arguments;
// with 0, bytes is ignored and the rows are added up. A list of a folder, a file of 1000 bytes and
// a link of 20 then reads "3 object(s)" with a total of 1020 bytes.
void selection_commands::update_status(std::uint32_t count, std::uint64_t bytes) {
    char objects[status_text_buffer] = {};
    std::uint64_t total = bytes;
    if (count > 0) {
        std::snprintf(objects, sizeof objects, "%u object(s) selected", count);
    } else {
        const list_rows& rows = list_.rows();
        std::snprintf(objects, sizeof objects, "%u object(s)", static_cast<unsigned>(rows.size()));
        total = 0;
        for (const list_row& row : rows) {
            if (counts_in_total(row.kind, policy_)) total += row.size;
        }
    }
    SendMessageA(frame_.status_bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(objects));
    if (policy_.explorer_sizes) {
        // As Explorer's status bar gives it: "1.06 MB", in the user's number format.
        const std::wstring size = short_size_text(total);
        SendMessageW(frame_.status_bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(size.c_str()));
        return;
    }
    char kilobytes[status_text_buffer] = {};
    std::snprintf(kilobytes, sizeof kilobytes, "%s", kilobyte_total_text(total).c_str());
    SendMessageA(frame_.status_bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(kilobytes));
}

// Keeps the running count and size up to date from each change, so that a selection of many rows
// need not be walked again for every row.
LRESULT selection_commands::on_list_item_changed(NMHDR& header) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (change.iItem < 0) {
        // One notification for every item at once (a select or deselect of all):
        // it names no row, so the selection is counted again.
        count_selected_rows();
        update_status(selected_count_, selected_bytes_);
        return 0;
    }
    // For a single item the notification carries the item's value, so the row is found without
    // asking the list.
    const list_row* row = list_.rows().find(change.lParam);
    if (!row) return 0;
    // A folder still adds 1 to the count, but nothing to the size.
    const std::uint64_t size = counts_in_total(row->kind, policy_) ? row->size : 0;
    if (change.uNewState & LVIS_SELECTED) {
        selected_count_ += 1;
        selected_bytes_ += size;
    }
    // Not an else: when a selected row changes in some other way, such as its focus, both states
    // have the bit, and the addition above is cancelled here.
    if (change.uOldState & LVIS_SELECTED) {
        selected_count_ -= 1;
        selected_bytes_ -= size;
    }
    update_status(selected_count_, selected_bytes_);
    return 0;
}

// Rebuilds both counters from the list itself, by the same rules as on_list_item_changed. The two
// must agree, or later additions and subtractions would start from a wrong total.
void selection_commands::count_selected_rows() {
    selected_count_ = 0;
    selected_bytes_ = 0;
    for (int item = next_list_item(frame_.item_list, -1, LVNI_SELECTED); item != -1;
         item = next_list_item(frame_.item_list, item, LVNI_SELECTED)) {
        LPARAM value = 0;
        const list_row* row = item_value(frame_.item_list, item, value) ? list_.rows().find(value) : nullptr;
        if (!row) continue;
        selected_count_ += 1;
        if (counts_in_total(row->kind, policy_)) selected_bytes_ += row->size;
    }
}

// Opens the menu at the mouse pointer, with the frame as its owner, so the chosen command goes to
// the frame and not to the pane that was clicked.
void selection_commands::show_menu(HMENU menu, UINT flags) const {
    POINT screen{};
    GetCursorPos(&screen);
    TrackPopupMenu(menu, flags, screen.x, screen.y, 0, frame_.frame, nullptr);
}

// The same menu is used for each opening, so the extra items are added just before it shows and
// removed once it closes; otherwise they would pile up.
void selection_commands::show_list_menu_at(POINT screen) {
    context_item_ = nullptr;
    if (list_menu_extras_) list_menu_extras_->add_items(frame_.list_context_menu);
    TrackPopupMenu(frame_.list_context_menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, frame_.frame, nullptr);
    if (list_menu_extras_) list_menu_extras_->remove_items(frame_.list_context_menu);
}

void selection_commands::show_tree_menu_at(HTREEITEM item, POINT screen) {
    // Stored before the test and left set after the menu closes, since the chosen command still
    // has to find its item. A null item makes that command fall back on the tree's selection.
    context_item_ = item;
    if (!item || item == tree_.root()) return;
    TrackPopupMenu(frame_.tree_context_menu, TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, frame_.frame,
                   nullptr);
}

// A right-click does not move the tree's selection, so the item under the pointer is looked up and
// remembered for the command that follows.
LRESULT selection_commands::on_tree_right_click(NMHDR&) {
    context_item_ = nullptr;
    POINT screen{};
    GetCursorPos(&screen);
    TVHITTESTINFO hit{};
    hit.pt = screen;
    // The hit test wants client coordinates, while the pointer's position comes in screen
    // coordinates.
    ScreenToClient(frame_.navigation_tree, &hit.pt);
    HTREEITEM item = TreeView_HitTest(frame_.navigation_tree, &hit);
    // A nonzero answer tells the tree control to skip its default handling of the click.
    if (!item) return 1;
    context_item_ = item;
    // "My Computer" has no menu; it stays the context item.
    if (item == tree_.root()) return 1;
    show_menu(frame_.tree_context_menu, TPM_RIGHTBUTTON | TPM_NONOTIFY);
    return 1;
}

LRESULT selection_commands::on_list_right_click(NMHDR&) {
    // The list's commands work on its selected rows, so an item remembered from the tree must not
    // linger.
    context_item_ = nullptr;
    if (list_menu_extras_) list_menu_extras_->add_items(frame_.list_context_menu);
    show_menu(frame_.list_context_menu, TPM_RIGHTBUTTON);
    if (list_menu_extras_) list_menu_extras_->remove_items(frame_.list_context_menu);
    return 0;
}

void selection_commands::report(const std::string& text) {
    // Without an error box the text is dropped.
    if (error_box_) error_box_(frame_.frame, text, {});
}

// Words one failure in two ways: a plain notice that names the item's path and the reason, or the
// classic error text built from the activity. The plain one needs both the policy and a notice
// callback; if either is lacking, the classic one is used.
void selection_commands::report_unreadable(const std::exception& error, const std::string& classic_activity,
                                           const std::string& item_path) {
    if (policy_.plain_notices && notice_)
        notice_(frame_.frame, unreadable_item_text(item_path, reason_of(error)), kit::notice_icon::warning);
    else
        report(error_while_text(error, classic_activity));
}

// Fills entry.item alone; the callers set the other fields. A failed read leaves as an exception,
// so the result is true whenever there is one.
bool selection_commands::read_inode(std::size_t volume_index, item_id inode, dir_entry& entry) {
    // Read again: what the list or tree showed may have moved on.
    entry.item = volumes_[volume_index].volume->read_item(inode);
    return true;
}

// Describes a tree item as an entry, with null standing for the tree's selection. False for the
// root, for an item without text, picture or volume, and for one that cannot be read; only the
// last is reported to the user.
bool selection_commands::entry_from_tree_item(HTREEITEM item, dir_entry& entry) {
    if (!item) item = TreeView_GetSelection(frame_.navigation_tree);
    if (!item) return false;
    const std::optional<std::string> text = tree_.text(item);
    const std::optional<int> image = tree_.image_of(item);
    if (!text || !image || item == tree_.root()) return false;
    const std::optional<std::size_t> volume = tree_.find_volume_index(item);
    // The index is used below to reach into volumes_, so it must be in range.
    if (!volume || *volume >= volumes_.size()) return false;

    // Told by the item's picture. A partition has no folder id of its own here and is read through
    // the root folder of its volume.
    const bool partition = is_partition_image(*image);
    try {
        const item_id id = partition ? volumes_[*volume].volume->root().id
                                     : tree_.folder_id_of(item);
        read_inode(*volume, id, entry);
    } catch (const ext2fs::ext2fs_error& e) {
        report_unreadable(e, "retrying directory '" + *text + "'.", tree_.item_path(item));
        return false;
    }
    // Set only after the read succeeded; a failed read returns before these fields change.
    entry.name = *text;
    entry.partition_index = static_cast<std::int32_t>(*volume);
    // What was read for a partition is its root folder, so the kind cannot be taken from there.
    entry.kind = partition ? item_kind::partition : entry.item.kind;
    entry.type_name = kind_name(entry.kind);
    // The location is where the item lies, hence the parent's path and not its own.
    entry.location = tree_.item_path(tree_.parent(item));
    return true;
}

// Does for a row what entry_from_tree_item does for a tree item. Files and folders are read again
// from their volume, while a partition is described from the row alone.
bool selection_commands::entry_from_row(const list_row& row, dir_entry& entry) {
    if (row.kind != item_kind::partition) {
        // An index that is not found is turned away here, before the cast to an unsigned type
        // below.
        if (!volumes_.find(row.partition_index)) return false;
        try {
            read_inode(static_cast<std::size_t>(row.partition_index), row.id, entry);
        } catch (const ext2fs::ext2fs_error& e) {
            report_unreadable(e, "retrying '" + row.name + "'.", folder_of(row) + row.name);
            return false;
        }
    } else {
        // A locked drive has nothing to copy or show until it is unlocked.
        if (row.locked) return false;
        // Neither the partition page nor the copy reads them for a partition.
        entry.item = {};
    }
    entry.partition_index = row.partition_index;
    entry.name = row.name;
    entry.kind = row.kind;
    entry.type_name = kind_name(row.kind);
    entry.location = folder_of(row);
    return true;
}

std::string selection_commands::folder_of(const list_row& row) const {
    // A row that carries its own folder, as a search's rows do, keeps it; any other row lies in
    // the folder the list shows.
    return row.folder.empty() ? tree_.item_path(list_.container()) : row.folder;
}

// Gathers the entries of the focused pane. Rows that cannot be read are left out and the rest are
// kept, so the list's branch always gives true, even with nothing gathered. False comes only from
// the tree, when its one item gives no entry.
bool selection_commands::collect_selection(std::vector<dir_entry>& entries) {
    if (focused_pane_ == frame_.item_list) {
        for (int item = next_list_item(frame_.item_list, -1, LVNI_SELECTED); item != -1;
             item = next_list_item(frame_.item_list, item, LVNI_SELECTED)) {
            LPARAM value = 0;
            const list_row* row = item_value(frame_.item_list, item, value) ? list_.rows().find(value) : nullptr;
            dir_entry entry;
            if (row && entry_from_row(*row, entry)) entries.push_back(std::move(entry));
        }
        return true;
    }
    // The folder box has no selection of its own here; it stands for the tree's item.
    if (focused_pane_ == frame_.navigation_tree || focused_pane_ == frame_.folder_box) {
        dir_entry entry;
        if (!entry_from_tree_item(context_item_, entry)) return false;
        entries.push_back(std::move(entry));
    }
    // Also reached when some other pane, or none, has the focus; the entries then stay empty and
    // copy_to says that nothing is selected.
    return true;
}

// Ends in one of three sheets: the summary of several rows, the modern sheet of one entry, or the
// classic one. The summary uses the rows as listed, while the other two need an entry that was
// read again.
void selection_commands::show_properties(const kit::command& c) {
    // The toolbar button: the tree's own selection, not the item last right-clicked.
    if (c.control) context_item_ = nullptr;
    if (policy_.modern_sheets && focused_pane_ == frame_.item_list &&
        SendMessageA(frame_.item_list, LVM_GETSELECTEDCOUNT, 0, 0) > 1) {
        std::vector<list_row> rows;
        for (int item = next_list_item(frame_.item_list, -1, LVNI_SELECTED); item != -1;
             item = next_list_item(frame_.item_list, item, LVNI_SELECTED)) {
            LPARAM value = 0;
            if (const list_row* row = item_value(frame_.item_list, item, value) ? list_.rows().find(value) : nullptr)
                rows.push_back(*row);
        }
        context_item_ = nullptr;
        // A search's rows from several folders are in the folder searched.
        std::string location = rows.empty() ? std::string() : folder_of(rows.front());
        for (const list_row& row : rows)
            if (folder_of(row) != location) location = tree_.item_path(list_.container());
        show_selection_sheet(frame_.frame, rows, location);
        return;
    }
    bool filled = false;
    if (focused_pane_ == frame_.item_list) {
        const int item = next_list_item(frame_.item_list, -1, LVNI_SELECTED);
        LPARAM value = 0;
        const list_row* row = nullptr;
        // Only a single selected row is described. With none, or with several in classic mode, row
        // stays null and the tree's selected item is shown instead.
        if (SendMessageA(frame_.item_list, LVM_GETSELECTEDCOUNT, 0, 0) == 1 &&
            item_value(frame_.item_list, item, value))
            row = list_.rows().find(value);
        filled = row ? entry_from_row(*row, properties_entry_) : entry_from_tree_item(nullptr, properties_entry_);
    } else {
        filled = entry_from_tree_item(context_item_, properties_entry_);
    }
    if (!filled) return;
    // The item is used up, so the next command does not find it again.
    context_item_ = nullptr;
    HIMAGELIST images = ListView_GetImageList(frame_.item_list, LVSIL_NORMAL);
    if (policy_.modern_sheets) {
        drive_origin drive;
        const volume_entry* found = volumes_.find(properties_entry_.partition_index);
        // Without a volume or a callback the origin stays empty, and the sheet is still shown.
        if (found && drive_source_) drive = drive_source_(found->owner().drive().value);
        show_modern_property_sheet(frame_.frame, properties_entry_, volumes_, images, drive);
        return;
    }
    show_property_sheet(frame_.frame, properties_entry_, volumes_, images);
}

// Collects the entries first, so the user is asked for a folder only when there is something to
// copy. Nothing has been written when any of the early returns is taken.
void selection_commands::copy_to(const kit::command&) {
    std::vector<dir_entry> entries;
    // A read failure has already been reported by now, so no second message follows.
    if (!collect_selection(entries)) return;
    if (entries.empty()) {
        if (policy_.plain_notices && notice_)
            notice_(frame_.frame, nothing_selected_text, kit::notice_icon::information);
        else
            MessageBoxA(frame_.frame, "You mast select file(s) and/or directory(es).", nullptr, MB_ICONWARNING);
        return;
    }
    std::optional<std::string> folder;
    // The system's folder dialog, where the last copy went; classic keeps its bare browser.
    if (policy_.shell_transfers) {
        // May be null, in which case the picker starts without a folder and the choice is not
        // kept.
        modern_view_settings* remembered = frame_.settings.modern;
        folder = pick_copy_target(frame_.frame, remembered ? remembered->last_copy_target : std::string());
        // Stored only when a folder was chosen, so cancelling keeps the earlier one. It is stored
        // before the copy starts, whatever the outcome of that copy.
        if (folder && remembered) remembered->last_copy_target = *folder;
    } else {
        folder = browse_for_folder(frame_.frame);
    }
    // The dialog was cancelled.
    if (!folder) return;
    const std::string target = *folder;
    const volume_list& volumes = volumes_;
    // Files from a disk nobody here made are marked as from another computer, as a download is.
    const zone_mark mark =
        policy_.shell_transfers ? zone_mark_of_copies(frame_.settings.modern, target) : zone_mark::none;
    // Declared before the dialog that uses it, so it is destroyed after it.
    host_target_files target_files(policy_.reads, mark);
    // The dialog gets a function to look up volumes with, because the entries may come from
    // several partitions and each carries only its index.
    copy_progress_dialog dialog(
        entries, target, [&volumes](std::int32_t index) -> mounted_volume& { return volumes.volume_at(index); },
        target_files, error_box_, copy_options{policy_.reads});
    dialog.show(frame_.frame);
}
