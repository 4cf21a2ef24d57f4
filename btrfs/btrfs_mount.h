// btrfs_mount: Btrfs as a mounted volume of a partition, and its registration
// with a front end's mounts (modern mode only).
#pragma once
#include "volume/mount_registry.h"

class partition;

// Whether the partition holds the Btrfs magic in its primary superblock.
bool carries_btrfs_magic(partition& owner);

file_system_registration btrfs_registration();
