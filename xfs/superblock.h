// superblock: the primary superblock of an XFS volume, decoded and checked once
// at mounting; what the rest of the reader needs of it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct xfs_superblock {
    std::uint32_t block_size = 0;
    std::uint8_t block_log = 0;
    std::uint64_t data_blocks = 0;
    std::uint64_t free_blocks = 0;  // the lazy counter as the last clean unmount left it
    std::uint64_t inode_count = 0;
    std::uint64_t free_inodes = 0;
    std::array<std::uint8_t, 16> uuid{};
    std::array<std::uint8_t, 16> meta_uuid{};  // what v5 blocks carry: uuid unless META_UUID says otherwise
    std::string label;
    std::uint64_t log_start = 0;
    std::uint32_t log_blocks = 0;
    std::uint64_t root_inode = 0;
    std::uint32_t ag_blocks = 0;
    std::uint32_t ag_count = 0;
    std::uint8_t ag_block_log = 0;
    std::uint16_t sector_size = 0;
    std::uint16_t inode_size = 0;
    std::uint8_t inodes_per_block_log = 0;
    std::uint32_t directory_block_size = 0;
    std::uint16_t version = 0;        // 4 or 5
    bool has_crc = false;             // v5: every metadata block self-describing and checksummed
    bool has_ftype = false;           // directory entries carry the file type
    bool has_bigtime = false;
    bool has_nrext64 = false;
    std::uint32_t log_incompat = 0;   // set while the log holds records of newer kinds
    std::vector<std::string> features;  // names of the features set, for the property page
};

// The superblock in its first sector_size bytes (at least 512). Throws xfs_error
// naming what is wrong or not supported; volume_size is the partition's size.
xfs_superblock decode_superblock(const std::uint8_t* bytes, std::size_t length, std::int64_t volume_size);

// The inode number's parts.
struct xfs_inode_place {
    std::uint32_t ag = 0;
    std::uint32_t ag_block = 0;
    std::uint32_t slot = 0;
};
xfs_inode_place inode_place(const xfs_superblock& sb, std::uint64_t inode) noexcept;

// Byte offset in the volume of a file-system block number (AG in the high bits);
// -1 when the number points outside the volume.
std::int64_t fs_block_offset(const xfs_superblock& sb, std::uint64_t fs_block) noexcept;
