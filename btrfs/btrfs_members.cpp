/*
 * A mutex-guarded list of devices in the order they were added, searched by uuid.
 */
#include "btrfs/btrfs_members.h"

bool btrfs_members::add(const btrfs::uuid& fsid, std::uint64_t devid, partition& device) {
    std::lock_guard lock(mutex_);
    bool first = true;
    for (const member& m : members_)
        if (m.fsid == fsid) first = false;
    // Later devices are stored too, so that of() finds them; the partition is not owned.
    members_.push_back({fsid, devid, &device});
    return first;
}

std::vector<partition*> btrfs_members::of(const btrfs::uuid& fsid) const {
    std::lock_guard lock(mutex_);
    std::vector<partition*> found;
    for (const member& m : members_)
        if (m.fsid == fsid) found.push_back(m.device);
    return found;
}
