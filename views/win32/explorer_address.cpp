// explorer_address: modern mode's typed folder paths, Back and Forward buttons
// and the fields the views add to the toolbar.
#include <windows.h>
#include <commctrl.h>

#include "base/ext2fs_error.h"
#include "base/wide_text.h"
#include "disk/partition.h"
#include "resources/resource_ids.h"
#include "views/modern_messages.h"
#include "views/typed_path.h"
#include "views/win32/display_text.h"
#include "views/win32/explorer_views.h"
#include "views/win32/history_buttons.h"

namespace {

// Folds only ASCII letters and compares other bytes exactly, so the result does not depend on the
// locale.
bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

void explorer_views::add_toolbar_fields(HWND toolbar) {
    list_menu_extras& extras = *this;
    selection_->set_list_menu_extras(&extras);
    add_history_buttons(toolbar, frame_->folder_box);
    update_history_buttons();
    address_events& typed = *this;
    address_ = std::make_unique<address_field>(frame_->folder_box, IDC_ADDRESS_FIELD, typed);
    search_events& events = *this;
    search_box_ = std::make_unique<search_box>(toolbar, IDC_SEARCH_BOX, events);
}

void explorer_views::focus_address_field() {
    if (address_) address_->focus();
}

// Looks only at the root's direct children. Both names of an item are tried before the next item,
// so the first match in tree order wins.
HTREEITEM explorer_views::volume_item_named(const std::string& name) {
    HWND tree = tree_->handle();
    for (HTREEITEM item = TreeView_GetChild(tree, tree_->root()); item; item = TreeView_GetNextSibling(tree, item)) {
        const std::optional<std::string> text = tree_->text(item);
        if (text && same_ignoring_case(*text, name)) return item;
        // The drive's own name also names it, whatever name the tree shows.
        const std::optional<std::size_t> k = tree_->find_volume_index(item);
        // Not every item has a volume behind it, so the index is checked before volumes_ is read.
        if (k && *k < volumes_.size() && same_ignoring_case(volumes_[*k].owner().name(), name)) return item;
    }
    return nullptr;
}

// The first name picks the volume and the rest are looked up on its file system. The tree's
// selection moves only once the whole path is found; a failure gives a notice and leaves it as it
// was.
void explorer_views::address_typed(const std::wstring& text) {
    std::vector<std::string> names = typed_path_names(utf8_of(text));
    // No names at all, or the computer's name alone, means the tree's root.
    if (names.empty() || (names.size() == 1 && same_ignoring_case(names[0], my_computer_text))) {
        tree_->select(tree_->root());
        return;
    }
    HTREEITEM partition = volume_item_named(names[0]);
    if (!partition) {
        notice("There is no volume called '" + names[0] + "' on this computer.");
        return;
    }
    const std::optional<std::size_t> k = tree_->find_volume_index(partition);
    if (!k || *k >= volumes_.size()) {
        // A locked drive opens as its item does.
        tree_->select(partition);
        return;
    }
    mounted_volume& volume = *volumes_[*k].volume;
    // With the volume's name gone, the rest is a path from its root folder: "data", "photos",
    // "old" becomes "photos", "old".
    names.erase(names.begin());
    typed_folder found;
    try {
        // Reads the disk, so it can throw. Only ext2fs_error becomes a notice; other exceptions go
        // on to the caller.
        found = find_typed_folder(volume, volume.root().id, names);
    } catch (const ext2fs::ext2fs_error& e) {
        notice("The folder could not be read: " + reason_of(e));
        return;
    }
    std::string way = tree_->item_path(partition);
    // Each name found is added with a '/' after it, and the last '/' is cut for the notices:
    // "photos" and "old" add "photos/old".
    for (const std::string& name : found.names) way += name + '/';
    if (way.back() == '/') way.pop_back();
    // found.names holds the part of the path that was found, so the notice can say in which folder
    // the search stopped.
    if (!found.missing.empty()) {
        notice(found.not_a_folder ? "'" + found.missing + "' in '" + way + "' is not a folder."
                                  : "There is no folder '" + found.missing + "' in '" + way + "'.");
        return;
    }
    // When the tree gives no item for the folder, the selection stays where it is.
    if (HTREEITEM folder = folder_item(partition, found.names)) tree_->select(folder);
}
