// tree_guard: what keeps a walk of a volume's folders finite on a damaged volume:
// a folder met again (its folders form a cycle) and folders nested too deep are
// refused, each with its text; the copy and the drag's export list share it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "volume/item_id.h"

// Directories below this many levels are not expanded: a damaged volume could
// otherwise make paths without end.
inline constexpr std::size_t max_directory_depth = 256;

class tree_guard {
public:
    // Notes that the folder at depth is expanded now. Throws ext2fs::ext2fs_error
    // for one expanded before and for a depth of max_directory_depth or more.
    void enter(std::int32_t partition_index, item_id folder, std::size_t depth);

private:
    std::set<std::pair<std::int32_t, item_id>> expanded_;
};
