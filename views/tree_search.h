// tree_search: every item below a folder whose name matches a pattern, depth
// first in the volume's order, as the console tool's find and the window's
// search box walk a volume. Links are never followed.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "views/name_pattern.h"
#include "volume/item_id.h"
#include "volume/volume_item.h"

class mounted_volume;

struct tree_search_events {
    // A match; folder is the item path of the folder that holds it, without a last '/'.
    std::function<void(const volume_item& item, const std::string& folder)> found;
    // A folder that could not be read, with the reader's error; the items listed
    // before the damage were searched, the rest of the volume still is.
    std::function<void(const std::string& folder, const std::exception& error)> unreadable;
    // A folder met again below itself on a damaged volume; searched once.
    std::function<void(const std::string& folder)> met_again;
    // Asked before each item; false ends the search there.
    std::function<bool()> keep_going;
};

// Searches the folders below `first` (whose item path is `first_path`);
// `searched` counts the items looked at, as they are.
void search_tree(mounted_volume& volume, item_id first, const std::string& first_path, const name_pattern& pattern,
                 const tree_search_events& events, std::uint64_t& searched);
