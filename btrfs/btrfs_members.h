// btrfs_members: the Btrfs devices one front end has mounted, by file system
// uuid, so that a volume over several devices is read from them all and shown
// once, on the first of them that was found.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "btrfs/superblock.h"

class partition;

class btrfs_members {
public:
    // Counts the device in; true when it is the first one found of its volume.
    bool add(const btrfs::uuid& fsid, std::uint64_t devid, partition& device);
    // Every device of the volume found so far, the first one first.
    std::vector<partition*> of(const btrfs::uuid& fsid) const;

private:
    struct member {
        btrfs::uuid fsid;
        std::uint64_t devid;
        partition* device;
    };
    mutable std::mutex mutex_;
    std::vector<member> members_;
};
