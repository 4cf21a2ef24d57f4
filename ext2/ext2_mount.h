// ext2_mount: the registration of ext2 (and ext3, ext4) with a front end's mounts.
#pragma once
#include "ext2/volume_options.h"
#include "volume/mount_registry.h"

class partition;

// Whether the partition carries the ext2 superblock magic.
bool carries_ext2_magic(partition& owner);

// ext2_volume::mount_factory with the options, recognized by its magic.
file_system_registration ext2_registration(volume_options options);
