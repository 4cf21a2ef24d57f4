// XFS's magic, "XFSB", opens the first sector of the partition.
#include "xfs/xfs_mount.h"

#include <cstring>
#include <vector>

#include "disk/partition.h"
#include "xfs/xfs_mounted_volume.h"

namespace {

// Pairs a probe with a factory: the probe reads one whole sector, 512 bytes when no sector size is
// known, and a partition shorter than that or a failed read counts as not XFS rather than an
// error.
bool carries_xfs_magic(partition& owner) {
    std::uint32_t sector = owner.sector_size() ? owner.sector_size() : 512;
    if (owner.size() < static_cast<std::int64_t>(sector)) return false;
    std::vector<std::uint8_t> first(sector);
    return owner.read(0, first.data(), sector) && std::memcmp(first.data(), "XFSB", 4) == 0;
}

}  // namespace

file_system_registration xfs_registration() {
    return {"xfs", [](partition& owner) { return carries_xfs_magic(owner); },
            [](partition& owner) -> std::unique_ptr<file_system> { return std::make_unique<xfs_mounted_volume>(owner); }};
}
