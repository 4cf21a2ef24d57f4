// The superblock and group descriptor fields the reader uses, decoded from their
// little-endian offsets.
#pragma once
#include <array>
#include <cstdint>

#include "disk/little_endian.h"

inline constexpr std::uint32_t superblock_offset = 1024;
inline constexpr std::uint32_t superblock_size = 1024;
inline constexpr std::uint16_t ext2_magic = 0xEF53;
inline constexpr std::uint32_t group_descriptor_size = 32;

using superblock_image = std::array<std::uint8_t, superblock_size>;

namespace superblock_field {
inline constexpr std::uint32_t inodes_count = 0;
inline constexpr std::uint32_t blocks_count = 4;
inline constexpr std::uint32_t first_data_block = 20;
inline constexpr std::uint32_t log_block_size = 24;
inline constexpr std::uint32_t log_frag_size = 28;
inline constexpr std::uint32_t blocks_per_group = 32;
inline constexpr std::uint32_t inodes_per_group = 40;
inline constexpr std::uint32_t magic = 56;
inline constexpr std::uint32_t rev_level = 76;
inline constexpr std::uint32_t first_ino = 84;
inline constexpr std::uint32_t inode_size = 88;
}  // namespace superblock_field

inline std::uint32_t sb_inodes_count(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::inodes_count]); }
inline std::uint32_t sb_blocks_count(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::blocks_count]); }
inline std::uint32_t sb_first_data_block(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::first_data_block]); }
inline std::uint32_t sb_log_block_size(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::log_block_size]); }
inline std::int32_t sb_log_frag_size(const superblock_image& s) noexcept {
    return static_cast<std::int32_t>(load_le32(&s[superblock_field::log_frag_size]));
}
inline std::uint32_t sb_blocks_per_group(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::blocks_per_group]); }
inline std::uint32_t sb_inodes_per_group(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::inodes_per_group]); }
inline std::uint16_t sb_magic(const superblock_image& s) noexcept { return load_le16(&s[superblock_field::magic]); }
inline std::uint32_t sb_rev_level(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::rev_level]); }
inline std::uint32_t sb_first_ino(const superblock_image& s) noexcept { return load_le32(&s[superblock_field::first_ino]); }
inline std::uint16_t sb_inode_size(const superblock_image& s) noexcept { return load_le16(&s[superblock_field::inode_size]); }

// bg_inode_table of the descriptor that starts at p.
inline std::uint32_t gd_inode_table(const std::uint8_t* descriptor) noexcept { return load_le32(descriptor + 8); }
