// tree_search: the depth-first walk behind find and the search box.
#include "views/tree_search.h"

#include <iterator>
#include <set>
#include <vector>

#include "base/ext2fs_error.h"
#include "volume/mounted_volume.h"

namespace {

struct folder_to_search {
    item_id id;
    std::string path;
};

}  // namespace

void search_tree(mounted_volume& volume, item_id first, const std::string& first_path, const name_pattern& pattern,
                 const tree_search_events& events, std::uint64_t& searched) {
    // An unset callback means the search runs to its end. searched is added to, not reset, so a
    // caller can carry one count over several searches.
    const auto keep_going = [&] { return !events.keep_going || events.keep_going(); };
    // An explicit stack: a deep tree on a hostile volume never deepens ours.
    std::vector<folder_to_search> pending{{first, first_path}};
    // Checked when a folder is taken off the stack, not when put on, so a folder reached by two
    // entries is listed the first time and reported the second.
    std::set<item_id> seen;
    while (!pending.empty() && keep_going()) {
        folder_to_search folder = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(folder.id).second) {
            if (events.met_again) events.met_again(folder.path);
            continue;
        }
        // Filled outside the try, so subfolders listed before an error are still searched. Adding
        // them in reverse puts a on top of the stack for a, b, c.
        std::vector<folder_to_search> below;
        try {
            volume.list(
                folder.id,
                [&](const volume_item& child) {
                    ++searched;
                    if (pattern.matches(child.name) && events.found) events.found(child, folder.path);
                    if (child.kind == item_kind::directory && !child.stray_dot)
                        below.push_back({child.id, folder.path + '/' + child.name});
                },
                keep_going);
        } catch (const ext2fs::ext2fs_error& e) {
            if (events.unreadable) events.unreadable(folder.path, e);
        }
        // The first child folder is searched next.
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()), std::make_move_iterator(below.rend()));
    }
}
