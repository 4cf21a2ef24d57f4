// Btrfs's magic sits 0x40 bytes into each superblock: 64 KiB, 64 MiB and 256 GiB into the partition.
#include "btrfs/btrfs_mount.h"

#include <vector>

#include "base/ext2fs_error.h"
#include "btrfs/btrfs_format.h"
#include "btrfs/btrfs_members.h"
#include "btrfs/btrfs_mounted_volume.h"
#include "btrfs/superblock.h"
#include "disk/partition_source.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"

// The copies too, so that a volume whose primary is damaged is still taken for Btrfs.
bool carries_btrfs_magic(partition& owner) {
    const std::uint32_t length = btrfs::superblock_size;
    std::vector<std::uint8_t> block(length);
    for (std::uint64_t offset : btrfs::superblock_offsets) {
        // The offsets ascend, so when one copy does not fit, no later one does. The first needs
        // 0x10000 + 4096 = 69632 bytes.
        if (owner.size() < static_cast<std::int64_t>(offset + length)) break;
        // A failed read only moves on to the next copy.
        if (owner.read(static_cast<std::int64_t>(offset), block.data(), length) && btrfs::has_btrfs_magic(block.data()))
            return true;
    }
    return false;
}

file_system_registration btrfs_registration() {
    // Shared by the mount function and the volumes it creates, so the list lives as long as any of
    // them.
    auto members = std::make_shared<btrfs_members>();
    return {"btrfs", [](partition& owner) { return carries_btrfs_magic(owner); },
            [members](partition& owner) -> std::unique_ptr<file_system> {
                partition_source device(owner);
                auto super = btrfs::read_superblock(device);
                if (!super) throw ext2fs::ext2fs_error("Btrfs: no valid superblock was found");
                // add() is called for its effect as well as its answer: a second device is entered
                // in the list even though it is then refused, so the volume mounted on the first
                // can look it up. Volumes of a single device are not entered at all.
                if (super->num_devices > 1 && !members->add(super->fsid, super->devid, owner))
                    return std::make_unique<refused_file_system>(
                        owner, ext2fs::ext2fs_error("Btrfs: device " + std::to_string(super->devid) + " of the volume " +
                                                    (super->label.empty() ? btrfs::uuid_text(super->fsid) : super->label) +
                                                    ", which is shown on the first of its devices"));
                return std::make_unique<btrfs_mounted_volume>(owner, members, std::move(*super));
            }};
}
