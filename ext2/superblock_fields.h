// The superblock and group descriptor fields the reader uses, decoded from their
// little-endian offsets.
#pragma once
#include <array>
#include <cstdint>

#include "base/little_endian.h"

// Counted in bytes from the start of the volume, whatever the block size: with 1 KiB blocks the
// superblock is block 1, with 4 KiB blocks it lies inside block 0.
inline constexpr std::uint32_t superblock_offset = 1024;
inline constexpr std::uint32_t superblock_size = 1024;
inline constexpr std::uint16_t ext2_magic = 0xEF53;
inline constexpr std::uint32_t group_descriptor_size = 32;

using superblock_image = std::array<std::uint8_t, superblock_size>;

namespace superblock_field {
// Offsets count from the start of the superblock image, not of the volume. The magic at 56
// therefore lies at volume byte 1024 + 56 = 1080.
inline constexpr std::uint32_t inodes_count = 0;
inline constexpr std::uint32_t blocks_count = 4;
inline constexpr std::uint32_t free_blocks_count = 12;
inline constexpr std::uint32_t first_data_block = 20;
inline constexpr std::uint32_t log_block_size = 24;
inline constexpr std::uint32_t log_frag_size = 28;
inline constexpr std::uint32_t blocks_per_group = 32;
inline constexpr std::uint32_t frags_per_group = 36;  // written by the tests' images, never read
inline constexpr std::uint32_t inodes_per_group = 40;
inline constexpr std::uint32_t magic = 56;
inline constexpr std::uint32_t state = 58;  // written by the tests' images, never read
inline constexpr std::uint32_t rev_level = 76;
// Revision 0 volumes leave first_ino and inode_size unused: there the first ordinary inode is 11
// and records take 128 bytes, so rev_level decides whether these two count.
inline constexpr std::uint32_t first_ino = 84;
inline constexpr std::uint32_t inode_size = 88;
// Read by modern volumes only.
inline constexpr std::uint32_t feature_compat = 92;
// An unknown bit in the incompat word means the volume must not be read; one in the ro_compat
// word, only that it must not be written.
inline constexpr std::uint32_t feature_incompat = 96;
inline constexpr std::uint32_t feature_ro_compat = 100;
inline constexpr std::uint32_t uuid = 104;  // 16 bytes
// A name that fills all 16 bytes has no terminator, so volume_name_size has to bound it.
inline constexpr std::uint32_t volume_name = 120;
inline constexpr std::uint32_t volume_name_size = 16;
inline constexpr std::uint32_t journal_inum = 224;
inline constexpr std::uint32_t desc_size = 254;
inline constexpr std::uint32_t first_meta_bg = 260;
inline constexpr std::uint32_t blocks_count_hi = 336;
inline constexpr std::uint32_t free_blocks_count_hi = 344;
inline constexpr std::uint32_t backup_bgs = 588;  // two group numbers
inline constexpr std::uint32_t encoding = 636;
inline constexpr std::uint32_t encoding_flags = 638;
}  // namespace superblock_field

inline std::uint32_t sb_inodes_count(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::inodes_count]);
}
// The low half of the block count. With the 64bit feature sb_blocks_count_hi supplies the upper 32
// bits: high 1 and low 0 make 4294967296 blocks.
inline std::uint32_t sb_blocks_count(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::blocks_count]);
}
// Group g begins at this block plus g times the blocks per group: with 1 and 8192, group 2 begins
// at 16385.
inline std::uint32_t sb_first_data_block(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::first_data_block]);
}
// The raw exponent, not a size: blocks are 1024 << value bytes, so 2 means 4096. Nothing bounds it
// here, and a shift by the width of the type or more is undefined, so its range must be checked
// before shifting.
inline std::uint32_t sb_log_block_size(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::log_block_size]);
}
inline std::int32_t sb_log_frag_size(const superblock_image& s) noexcept {
    return static_cast<std::int32_t>(load_le32(&s[superblock_field::log_frag_size]));
}
inline std::uint32_t sb_blocks_per_group(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::blocks_per_group]);
}
inline std::uint32_t sb_inodes_per_group(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::inodes_per_group]);
}
inline std::uint16_t sb_magic(const superblock_image& s) noexcept { return load_le16(&s[superblock_field::magic]); }
inline std::uint32_t sb_rev_level(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::rev_level]);
}
inline std::uint32_t sb_first_ino(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::first_ino]);
}
inline std::uint16_t sb_inode_size(const superblock_image& s) noexcept {
    return load_le16(&s[superblock_field::inode_size]);
}

inline std::uint32_t sb_feature_compat(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::feature_compat]);
}
inline std::uint32_t sb_feature_incompat(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::feature_incompat]);
}
inline std::uint32_t sb_feature_ro_compat(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::feature_ro_compat]);
}
inline std::uint32_t sb_journal_inum(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::journal_inum]);
}
// Counts only with the 64bit feature; without it descriptors take group_descriptor_size bytes.
inline std::uint16_t sb_desc_size(const superblock_image& s) noexcept {
    return load_le16(&s[superblock_field::desc_size]);
}
inline std::uint32_t sb_first_meta_bg(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::first_meta_bg]);
}
inline std::uint32_t sb_blocks_count_hi(const superblock_image& s) noexcept {
    return load_le32(&s[superblock_field::blocks_count_hi]);
}
// i must be 0 or 1, which read offsets 588 and 592; it is not checked.
inline std::uint32_t sb_backup_bg(const superblock_image& s, int i) noexcept {
    return load_le32(&s[superblock_field::backup_bgs + 4 * i]);
}
// The name encoding of a casefold volume and its flags.
inline constexpr std::uint16_t encoding_utf8_12_1 = 1;
inline constexpr std::uint16_t encoding_strict_mode = 0x1;
inline std::uint16_t sb_encoding(const superblock_image& s) noexcept {
    return load_le16(&s[superblock_field::encoding]);
}
inline std::uint16_t sb_encoding_flags(const superblock_image& s) noexcept {
    return load_le16(&s[superblock_field::encoding_flags]);
}

// bg_inode_table of the descriptor that starts at p.
inline std::uint32_t gd_inode_table(const std::uint8_t* descriptor) noexcept { return load_le32(descriptor + 8); }
// Descriptors of 64 bytes and more carry the high half at byte 40.
inline constexpr std::uint32_t wide_group_descriptor_size = 64;
// The descriptor must have at least 44 bytes, or the second load runs past its end. The high half
// is widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low
// 0x10 give 0x100000010.
inline std::uint64_t gd_inode_table_wide(const std::uint8_t* descriptor) noexcept {
    return gd_inode_table(descriptor) | std::uint64_t{load_le32(descriptor + 40)} << 32;
}
