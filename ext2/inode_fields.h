// The fields of the 128-byte on-disk inode that the program uses, decoded from
// their little-endian offsets.
#pragma once
#include <cstdint>

#include "base/little_endian.h"
#include "ext2/inode_image.h"

namespace inode_field {
inline constexpr std::uint32_t mode = 0;
inline constexpr std::uint32_t size = 4;
inline constexpr std::uint32_t atime = 8;
inline constexpr std::uint32_t ctime = 12;
inline constexpr std::uint32_t mtime = 16;
inline constexpr std::uint32_t flags = 32;
// 15 slots of 4 bytes, so bytes 40 to 99.
inline constexpr std::uint32_t block = 40;
inline constexpr std::uint32_t size_high = 108;  // read by modern volumes only
}  // namespace inode_field

// i_flags bits that change how a modern volume reads the content.
namespace inode_flag {
inline constexpr std::uint32_t encrypted = 0x800;
// The block field then holds the root of an extent tree, not block numbers, so inode_block must
// not be used to map content.
inline constexpr std::uint32_t extents = 0x80000;
// The content itself starts in the 60 bytes of the block field.
inline constexpr std::uint32_t inline_data = 0x10000000;
// Names in this directory are looked up without regard to case.
inline constexpr std::uint32_t casefold = 0x40000000;
}  // namespace inode_flag

inline constexpr int inode_block_count = 15;  // 12 direct, then single, double, triple
// Slots 0 to 11 are the direct ones, so the first index slot is 12.
inline constexpr int single_index_slot = 12;
inline constexpr int double_index_slot = 13;
inline constexpr int triple_index_slot = 14;

// The type is a value in the top four bits, not a set of flags, so mask and compare for equality.
// A block device, 0x6000, also has the directory bit 0x4000 set.
inline constexpr std::uint16_t mode_type_mask = 0xF000;
inline constexpr std::uint16_t mode_directory = 0x4000;
inline constexpr std::uint16_t mode_regular = 0x8000;

inline std::uint16_t inode_mode(const std::uint8_t* inode) noexcept { return load_le16(inode + inode_field::mode); }
// Only the low half of the size where the volume also uses size_high; full_size joins the two.
inline std::uint32_t inode_size(const std::uint8_t* inode) noexcept { return load_le32(inode + inode_field::size); }
// Times are signed: a stored 0xFFFFFFFF is -1, one second before 1970.
inline std::int32_t inode_atime(const std::uint8_t* inode) noexcept {
    return static_cast<std::int32_t>(load_le32(inode + inode_field::atime));
}
inline std::int32_t inode_ctime(const std::uint8_t* inode) noexcept {
    return static_cast<std::int32_t>(load_le32(inode + inode_field::ctime));
}
inline std::int32_t inode_mtime(const std::uint8_t* inode) noexcept {
    return static_cast<std::int32_t>(load_le32(inode + inode_field::mtime));
}
// i is 0 to 14; anything else is a programming error.
inline std::uint32_t inode_block(const std::uint8_t* inode, int i) noexcept {
    // Slot 14 is read at 40 + 4 * 14 = 96. The index is not checked here.
    return load_le32(inode + inode_field::block + 4 * i);
}
inline std::uint32_t inode_flags(const std::uint8_t* inode) noexcept { return load_le32(inode + inode_field::flags); }
// Mode 0x41ED masks to 0x4000, a directory; the permission bits play no part.
inline bool inode_is_directory(const std::uint8_t* inode) noexcept {
    return (inode_mode(inode) & mode_type_mask) == mode_directory;
}
inline bool inode_is_regular(const std::uint8_t* inode) noexcept {
    return (inode_mode(inode) & mode_type_mask) == mode_regular;
}

// These overloads forward to the pointer versions, so offsets and signedness are decided in one
// place. The array type guarantees 128 bytes, while a raw pointer leaves that to the caller.
inline std::uint16_t inode_mode(const inode_image& inode) noexcept { return inode_mode(inode.data()); }
inline std::uint32_t inode_size(const inode_image& inode) noexcept { return inode_size(inode.data()); }
inline std::int32_t inode_atime(const inode_image& inode) noexcept { return inode_atime(inode.data()); }
inline std::int32_t inode_ctime(const inode_image& inode) noexcept { return inode_ctime(inode.data()); }
inline std::int32_t inode_mtime(const inode_image& inode) noexcept { return inode_mtime(inode.data()); }
inline std::uint32_t inode_block(const inode_image& inode, int i) noexcept { return inode_block(inode.data(), i); }
inline std::uint32_t inode_flags(const inode_image& inode) noexcept { return inode_flags(inode.data()); }
inline bool inode_is_directory(const inode_image& inode) noexcept { return inode_is_directory(inode.data()); }
inline bool inode_is_regular(const inode_image& inode) noexcept { return inode_is_regular(inode.data()); }
