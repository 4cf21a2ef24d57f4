// A new file system is one more registration here, in modern mode only.
#include "views/file_system_mounts.h"

#include "btrfs/btrfs_mount.h"
#include "ext2/ext2_mount.h"
#include "xfs/xfs_mount.h"

mount_registry file_system_mounts(program_mode mode) {
    mount_registry mounts;
    mounts.add(ext2_registration({mode}));
    if (mode == program_mode::modern) {
        mounts.add(xfs_registration());
        mounts.add(btrfs_registration());
    }
    return mounts;
}
