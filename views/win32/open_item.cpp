// open_item: modern mode's opening of a list row that is not a folder (a link to a
// folder of the same volume goes there, as Explorer follows a folder shortcut, and
// through further links as Linux follows them) and of the folder remembered from
// the last run.
#include <optional>
#include <string>
#include <vector>

#include "copy/link_target.h"
#include "base/ext2fs_error.h"
#include "volume/dir_entry.h"
#include "views/item_path.h"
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

// Linux's own limit on the links one path may pass through.
constexpr int most_links_followed = 40;

// Where following a link ends: a folder (its names from the volume's root), another
// item, a name the volume does not have, a loop, or an item that cannot be read.
enum class link_end { folder, other_item, missing, loop, unreadable };

struct followed_link {
    link_end end = link_end::unreadable;
    std::vector<std::string> folder;
};

// Follows a link's target as Linux does, links on the way included ("a/.." is the
// parent of where the link a leads).
followed_link follow_link(const volume_list& volumes, const std::string& label, std::vector<std::string> folder,
                          const std::string& target) {
    std::vector<std::string> pending = split_path(target);
    if (!target.empty() && target.front() == '/') folder.clear();
    int links = 0;
    std::size_t next = 0;
    try {
        while (next < pending.size()) {
            const std::string name = pending[next++];
            if (name == ".") continue;
            if (name == "..") {
                if (!folder.empty()) folder.pop_back();
                continue;
            }
            std::string path = label;
            for (const std::string& f : folder) path += "/" + f;
            const dir_entry entry = resolve_item_path(volumes, path + "/" + name);
            if (entry.kind == item_kind::link) {
                if (++links > most_links_followed) return {link_end::loop, {}};
                const volume_entry* volume = volumes.find(entry.partition_index);
                if (!volume) return {};
                const std::string further = link_target(*volume->volume, entry);
                std::vector<std::string> rest = split_path(further);
                rest.insert(rest.end(), pending.begin() + static_cast<std::ptrdiff_t>(next), pending.end());
                pending = std::move(rest);
                next = 0;
                if (!further.empty() && further.front() == '/') folder.clear();
            } else if (entry.kind == item_kind::directory) {
                folder.push_back(entry.name);
            } else {
                return {link_end::other_item, {}};
            }
        }
    } catch (const item_path_error&) {
        return {link_end::missing, {}};
    } catch (const ext2fs::ext2fs_error&) {
        return {};
    }
    return {link_end::folder, folder};
}

// Why Enter on a link that leads nowhere opens nothing; none where there is nothing to say.
std::optional<std::string> why_link_opens_nothing(link_end end, const std::string& target) {
    switch (end) {
        case link_end::missing:
            // An absolute target names the system the volume was mounted in, not the volume.
            if (!target.empty() && target.front() == '/')
                return "This link points to " + target + ", outside the volume";
            return "This link points to " + target + ", which is not on the volume";
        case link_end::loop: return "This link points to " + target + ", which leads round a loop of links";
        default: return std::nullopt;
    }
}

// Why an item of a kind with no bytes of its own opens nothing; none for the others.
std::optional<std::string> why_item_opens_nothing(item_kind kind) {
    switch (kind) {
        case item_kind::fifo: return "This is a named pipe; it has no content to open";
        case item_kind::socket: return "This is a socket; it has no content to open";
        case item_kind::character_device:
        case item_kind::block_device: return "This is a device; it has no content to open";
        default: return std::nullopt;
    }
}

}  // namespace

void explorer_views::open_item(const list_row& row) {
    if (row.kind == item_kind::link)
        open_link(row);
    else
        open_file(row);
}

void explorer_views::open_file(const list_row& row) {
    if (const std::optional<std::string> why = why_item_opens_nothing(row.kind)) {
        notice(*why, kit::notice_icon::information);
        return;
    }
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
    HTREEITEM own = link.folder.empty() ? list_->container() : place_item(link.folder);
    for (HTREEITEM at = own; at && at != tree_->root(); at = tree_->parent(at)) folders.push_back(at);
    if (folders.empty()) return open_file(link);
    HTREEITEM partition = folders.back();
    std::vector<std::string> names;
    for (auto at = folders.rbegin() + 1; at != folders.rend(); ++at) {
        const std::optional<std::string> name = tree_->text(*at);
        if (!name) return open_file(link);
        names.push_back(*name);
    }
    const followed_link followed = follow_link(volumes_, volume->label, names, target);
    if (HTREEITEM folder = followed.end == link_end::folder ? folder_item(partition, followed.folder) : nullptr)
        tree_->select(folder);
    else if (const std::optional<std::string> why = why_link_opens_nothing(followed.end, target))
        notice(*why, kit::notice_icon::information);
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

HTREEITEM explorer_views::place_item(const std::string& place) {
    if (place.empty()) return tree_->root();
    std::vector<std::string> names = split_path(place);
    HTREEITEM partition = names.empty() ? nullptr : tree_->child_with_text(tree_->root(), names.front());
    if (!partition) return nullptr;
    names.erase(names.begin());
    return folder_item(partition, names);
}

bool explorer_views::show_place(const std::string& place) {
    if (const auto search = searched_place(place)) return show_searched_place(*search);
    HTREEITEM item = place_item(place);
    if (!item) return false;
    walking_history_ = true;
    select_place_item(item);
    walking_history_ = false;
    return true;
}
