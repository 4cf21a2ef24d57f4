// subdirectory_scan: the directories inside a directory, as the navigation tree
// shows them, read through the one directory walk.
#pragma once
#include <cstdint>
#include <functional>

#include "views/disk_scan.h"
#include "volume/mounted_volume.h"

// Hands `add` every subfolder of folder (item_id{}: the volume's root) in the
// volume's order, and returns how many it handed.
// Not a directory: 0. A damaged directory or an unreadable inode is reported as
// "Error '...' occured while scaning directory." and ends the scan; what was
// handed before stays handed and counted.
std::uint32_t scan_subdirectories(mounted_volume& volume, item_id folder,
                                  const std::function<void(const volume_item&)>& add, const error_report& report);
