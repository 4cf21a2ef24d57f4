// tree_guard: the cycle is told before the depth, as a folder met again is the cause.
#include "copy/tree_guard.h"

#include <string>

#include "base/ext2fs_error.h"

void tree_guard::enter(std::int32_t partition_index, item_id folder, std::size_t depth) {
    if (!expanded_.emplace(partition_index, folder).second)
        throw ext2fs::ext2fs_error("Directory inode " + std::to_string(folder.low) +
                                   " is met again, its directories form a cycle");
    if (depth >= max_directory_depth)
        throw ext2fs::ext2fs_error("Directories nested deeper than " + std::to_string(max_directory_depth) +
                                   " levels");
}
