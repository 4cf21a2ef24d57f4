/*
 * Mounts and lists a device within fixed limits, swallowing xfs_error while any other exception
 * reaches the caller.
 */
#include "tests/xfs/block_list_image.h"

#include "tests/xfs/tree_listing.h"
#include "xfs/xfs_error.h"
#include "xfs/xfs_volume.h"

void explore_xfs(partition_bytes& device) {
    listing_limits limits;
    limits.items = 20000;
    limits.depth = 32;
    // 1 shifted by 18 is 262144, so 256 KiB.
    limits.bytes_per_file = 1u << 18;
    try {
        xfs_volume volume(device, "fuzz");
        tree_listing(volume, limits);
    } catch (const xfs_error&) {
    }
}
