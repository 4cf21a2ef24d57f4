// open_item: modern mode's opening of a list row that is not a folder (a link to a
// folder of the same volume goes there, as Explorer follows a folder shortcut) and
// of the folder remembered from the last run.
#include <string>
#include <vector>

#include "copy/link_target.h"
#include "ext2/dir_entry.h"
#include "views/volume_list.h"
#include "views/win32/explorer_views.h"

namespace {

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> names;
    std::string name;
    for (char c : path) {
        if (c == '/') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.empty()) names.push_back(name);
    return names;
}

}  // namespace

void explorer_views::open_item(const list_row& row) {
    if (row.kind == item_kind::link)
        open_link(row);
    else
        open_file(row);
}

void explorer_views::open_file(const list_row& row) {
    // Only a regular file has bytes of its own to hand to a program.
    dir_entry entry;
    if (transfer_ && row.kind == item_kind::regular_file && selection_->entry_from_row(row, entry))
        transfer_->open_file(entry);
}

void explorer_views::open_link(const list_row& link) {
    const volume_entry* volume = volumes_.find(link.partition_index);
    dir_entry entry;
    if (!volume || !selection_->entry_from_row(link, entry)) return;
    const std::string target = link_target(*volume->volume, entry);

    // The folders from the link's own up to its partition item.
    std::vector<HTREEITEM> folders;
    for (HTREEITEM at = list_->container(); at && at != tree_->root(); at = tree_->parent(at)) folders.push_back(at);
    if (folders.empty()) return open_file(link);
    HTREEITEM partition = folders.back();
    std::vector<std::string> names;
    // A relative target starts in the link's folder, an absolute one at the volume's root.
    if (target.empty() || target.front() != '/') {
        for (auto at = folders.rbegin() + 1; at != folders.rend(); ++at) {
            const std::optional<std::string> name = tree_->text(*at);
            if (!name) return open_file(link);
            names.push_back(*name);
        }
    }
    for (std::string& name : split_path(target)) names.push_back(std::move(name));
    if (HTREEITEM folder = folder_item(partition, names))
        tree_->select(folder);
    else
        open_file(link);
}

HTREEITEM explorer_views::folder_item(HTREEITEM partition, const std::vector<std::string>& names) {
    std::vector<HTREEITEM> way{partition};
    for (const std::string& name : names) {
        if (name == ".") continue;
        // Above the root is the root, as on the volume's own system.
        if (name == "..") {
            if (way.size() > 1) way.pop_back();
            continue;
        }
        ensure_children(way.back());
        HTREEITEM child = tree_->child_with_text(way.back(), name);
        if (!child) return nullptr;
        way.push_back(child);
    }
    return way.back();
}

void explorer_views::show_last_folder() {
    std::vector<std::string> names = split_path(start_folder_);
    start_folder_.clear();
    if (names.empty()) return;
    HTREEITEM partition = tree_->child_with_text(tree_->root(), names.front());
    if (!partition) return;
    names.erase(names.begin());
    if (HTREEITEM folder = folder_item(partition, names)) {
        tree_->select(folder);
        TreeView_EnsureVisible(tree_->handle(), folder);
    }
}
