// link_target: where a symbolic link of a volume points, for the copy's report.
#pragma once
#include <cstdint>
#include <string>

#include "ext2/dir_entry.h"

class ext2_volume;

// The link's text: from the inode itself for a short link, from its data
// otherwise, cut at 4096 bytes. A link that cannot be read gives a text that says so.
std::string link_target(ext2_volume& volume, const dir_entry& link);
// The same for the link of that inode number, its inode read again.
std::string link_target(ext2_volume& volume, std::uint32_t link_inode);
