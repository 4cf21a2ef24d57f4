// ext2's magic sits 56 bytes into the superblock, 1024 bytes into the partition.
#include "ext2/ext2_mount.h"

#include <cstdint>
#include <vector>

#include "base/little_endian.h"
#include "disk/partition.h"
#include "ext2/ext2_volume.h"

namespace {

constexpr std::uint32_t magic_offset = 1024 + 56;
constexpr std::uint16_t magic = 0xEF53;

}  // namespace

bool carries_ext2_magic(partition& owner) {
    // A reported sector size of 0 becomes 512, which keeps the rounding below from dividing by
    // zero.
    const std::uint32_t sector = owner.sector_size() ? owner.sector_size() : 512;
    // The 1082 bytes needed are rounded up to whole sectors: 1536 with 512-byte sectors, 4096 with
    // 4096-byte ones. A partition shorter than that is turned down without a read.
    const std::uint32_t length = (magic_offset + 2 + sector - 1) / sector * sector;
    if (owner.size() < static_cast<std::int64_t>(length)) return false;
    std::vector<std::uint8_t> head(length);
    return owner.read(0, head.data(), length) && load_le16(head.data() + magic_offset) == magic;
}

file_system_registration ext2_registration(volume_options options) {
    return {"ext2", [](partition& owner) { return carries_ext2_magic(owner); }, ext2_volume::mount_factory(options)};
}
