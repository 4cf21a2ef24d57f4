// The on-disk numbers of Btrfs: item types, tree ids, flags, and the key that
// orders every tree.
#pragma once
#include <cstdint>
#include <tuple>

#include "base/little_endian.h"

namespace btrfs {

inline constexpr std::uint64_t superblock_offsets[] = {0x10000, 0x4000000, 0x4000000000};
inline constexpr std::uint32_t superblock_size = 4096;
inline constexpr std::uint32_t header_size = 101;
inline constexpr std::uint32_t key_size = 17;
inline constexpr std::uint32_t leaf_item_size = 25;
inline constexpr std::uint32_t key_ptr_size = 33;
inline constexpr int max_level = 8;

namespace tree_id {
inline constexpr std::uint64_t root = 1;
inline constexpr std::uint64_t chunk = 3;
inline constexpr std::uint64_t top_subvolume = 5;
inline constexpr std::uint64_t root_tree_dir = 6;  // holds "default", the default subvolume
inline constexpr std::uint64_t csum = 7;
inline constexpr std::uint64_t first_subvolume = 256;
inline constexpr std::uint64_t last_subvolume = 0xFFFFFFFFFFFFFEFFull;
}  // namespace tree_id

inline constexpr std::uint64_t first_chunk_objectid = 256;
inline constexpr std::uint64_t extent_csum_objectid = 0xFFFFFFFFFFFFFFF6ull;  // -10
inline constexpr std::uint64_t first_inode = 256;
// The stand-in a snapshot holds where its source had a subvolume of its own.
inline constexpr std::uint64_t empty_subvolume_dir = 2;

namespace item {
inline constexpr std::uint8_t inode = 1;
inline constexpr std::uint8_t inode_ref = 12;
inline constexpr std::uint8_t dir_item = 84;
inline constexpr std::uint8_t dir_index = 96;
inline constexpr std::uint8_t extent_data = 108;
inline constexpr std::uint8_t extent_csum = 128;
inline constexpr std::uint8_t root = 132;
inline constexpr std::uint8_t root_backref = 144;
inline constexpr std::uint8_t root_ref = 156;
inline constexpr std::uint8_t dev = 216;
inline constexpr std::uint8_t chunk = 228;
}  // namespace item

namespace group {
inline constexpr std::uint64_t data = 1, system = 2, metadata = 4;
inline constexpr std::uint64_t raid0 = 8, raid1 = 16, dup = 32, raid10 = 64, raid5 = 128, raid6 = 256;
inline constexpr std::uint64_t raid1c3 = 512, raid1c4 = 1024;
inline constexpr std::uint64_t profiles = raid0 | raid1 | dup | raid10 | raid5 | raid6 | raid1c3 | raid1c4;
}  // namespace group

namespace incompat {
inline constexpr std::uint64_t metadata_uuid = 1u << 10;
// What this reader knows: mixed backrefs, default subvolume, mixed groups, lzo,
// zstd, big metadata, extended irefs, raid5/6, skinny metadata, no holes,
// metadata uuid, raid1c34. Extent tree v2, zoned and the stripe tree are not read.
inline constexpr std::uint64_t known = 0xFFF;
}  // namespace incompat

namespace inode_flag {
inline constexpr std::uint64_t nodatasum = 1;
}

enum class file_type : std::uint8_t { unknown, regular, directory, char_device, block_device, fifo, socket, symlink };

struct key {
    std::uint64_t objectid = 0;
    std::uint8_t type = 0;
    std::uint64_t offset = 0;

    friend bool operator==(const key&, const key&) = default;
    friend bool operator<(const key& a, const key& b) {
        return std::tie(a.objectid, a.type, a.offset) < std::tie(b.objectid, b.type, b.offset);
    }
    friend bool operator<=(const key& a, const key& b) { return !(b < a); }
};

inline key load_key(const std::uint8_t* p) { return key{load_le64(p), p[8], load_le64(p + 9)}; }

}  // namespace btrfs
