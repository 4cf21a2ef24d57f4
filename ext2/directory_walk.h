// directory_walk: the one rule by which every directory is visited.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ext2/inode_extra.h"
#include "ext2/inode_image.h"
#include "ext2/inode_number.h"

class ext2_volume;

struct directory_child {
    std::uint32_t inode_number;
    std::string name;
    inode_image inode;
    inode_extra extra;  // what a modern volume reads beyond the image; zeros on classic ones
    // A record named "." or ".." that is not one of the directory's own first
    // two: damage, which callers name to the user rather than drop.
    bool stray_dot = false;
};

// Visits the children of directory d in on-disk order: unused records (inode 0),
// the tails of checksummed blocks and the index nodes of hashed directories
// among them, are passed over without reading anything. The directory's own
// "." (its first record, naming d) and ".." (its second, naming a directory)
// are dropped, and so is any other record naming d; a record named "." or ".."
// anywhere else is yielded with stray_dot set. keep_going, if given, is asked
// before every record, used or not; false ends the walk there. wanted, if
// given, is asked with each used record's name before its inode is read;
// false passes the record over unread (a look-up reads one inode, not all).
// Returns false, yielding nothing, when d is not a directory. Throws
// ext2fs::ext2fs_error for a child inode that cannot be read, for a damaged
// record, for a directory larger than its volume and for one that maps a volume
// block twice; the children yielded
// before the throw stay yielded. The content is read as the records need it and
// let go behind them, so neither a damaged size nor a large directory costs
// more than a block or two of memory.
bool directory_walk(ext2_volume& volume, inode_number d, const std::function<void(const directory_child&)>& child,
                    const std::function<bool()>& keep_going = {},
                    const std::function<bool(std::string_view)>& wanted = {});
