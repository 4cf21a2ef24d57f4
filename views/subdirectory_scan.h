// subdirectory_scan: the directories inside a directory, as the navigation tree
// shows them, read through the one directory walk.
#pragma once
#include <cstdint>
#include <functional>

#include "ext2/directory_walk.h"
#include "views/disk_scan.h"

class ext2_volume;

// Hands `add` every subdirectory of directory `inode` (0: the volume's root) in
// on-disk order, by the rules of directory_walk, and returns how many it handed.
// Not a directory: 0. A damaged directory or an unreadable inode is reported as
// "Error '...' occured while scaning directory." and ends the scan; what was
// handed before stays handed and counted.
std::uint32_t scan_subdirectories(ext2_volume& volume, std::uint32_t inode,
                                  const std::function<void(const directory_child&)>& add, const error_report& report);
