// metadata_checksum: the checksums a volume keeps in its own metadata, checked
// from the bytes of one structure and the volume's seed. No reading here.
//
// With metadata_csum every checksum is CRC-32C in its raw register form (no
// final inversion), chained over the pieces in this order:
//
//   structure        stored at                     seed, then the bytes covered
//   superblock       s_checksum (1020)             ~0; bytes 0-1019
//   volume seed      -                             s_checksum_seed (624) with csum_seed,
//                                                  else crc32c(~0, s_uuid)
//   group descr.     bg_checksum (30), low 16 bits volume seed; le32 group; the
//                                                  descriptor, its checksum as zeros
//   inode seed       -                             volume seed; le32 inode; le32 i_generation
//   inode            i_checksum_lo (124), and      inode seed; the whole record, both
//                    i_checksum_hi (130) when      checksum fields as zeros
//                    i_extra_isize reaches it
//   extent node      4 bytes after eh_max entries  inode seed; the node up to them
//   directory leaf   tail record, last 12 bytes    inode seed; the block before the tail
//   htree node       dx tail after the limit's     inode seed; the node up to its count's
//                    entries                       entries; the tail, its checksum as zeros
//
// With gdt_csum (and no metadata_csum) only the descriptors carry one, a CRC-16
// (polynomial 0x8005, reflected, from 0xFFFF) over s_uuid, le32 group and the
// descriptor without its checksum field.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ext2/superblock_fields.h"

namespace checksum_feature {
inline constexpr std::uint32_t dir_index = 0x20;       // s_feature_compat
inline constexpr std::uint32_t gdt_csum = 0x10;        // s_feature_ro_compat
inline constexpr std::uint32_t metadata_csum = 0x400;  // s_feature_ro_compat
}  // namespace checksum_feature

// i_flags of a hashed directory.
inline constexpr std::uint32_t inode_flag_index = 0x1000;

enum class descriptor_checksum { none, crc16, crc32c };

// What the superblock says about its volume's checksums.
struct volume_checksums {
    descriptor_checksum descriptors = descriptor_checksum::none;
    bool metadata = false;            // inodes, extent nodes and directory blocks carry one
    bool inodes = false;              // metadata, and the inode layout that has the fields (Linux's)
    bool hashed_directories = false;  // dir_index: the index flag makes a directory hashed
    std::uint32_t seed = 0;
    std::uint32_t descriptor_size = group_descriptor_size;
    std::array<std::uint8_t, 16> uuid{};
};

volume_checksums volume_checksums_of(const superblock_image& superblock) noexcept;

enum class checksum_fault {
    none,
    mismatch,
    unknown_type,  // s_checksum_type other than CRC-32C
    no_room,       // the structure leaves no room where its checksum belongs
};

struct checksum_check {
    checksum_fault fault = checksum_fault::none;
    std::uint32_t stored = 0;
    std::uint32_t computed = 0;

    bool ok() const noexcept { return fault == checksum_fault::none; }
    // ": ..." for a message that names the structure first; "" when ok.
    std::string text() const;
};

// For a superblock with metadata_csum.
checksum_check check_superblock_checksum(const superblock_image& superblock) noexcept;

// The descriptor of group, descriptor_size bytes.
checksum_check check_descriptor_checksum(const volume_checksums& volume, std::uint32_t group,
                                         const std::uint8_t* descriptor) noexcept;

std::uint32_t inode_checksum_seed(const volume_checksums& volume, std::uint32_t inode_number,
                                  std::uint32_t generation) noexcept;
// i_generation of a record.
std::uint32_t inode_generation(const std::uint8_t* record) noexcept;

// The whole record of inode_number, inode_size bytes; its i_extra_isize is
// taken as it stands (checked elsewhere).
checksum_check check_inode_checksum(const volume_checksums& volume, std::uint32_t inode_number,
                                    const std::uint8_t* record, std::uint32_t inode_size) noexcept;

// An extent node of block_size bytes below the root.
checksum_check check_extent_node_checksum(std::uint32_t inode_seed, const std::uint8_t* node,
                                          std::uint32_t block_size) noexcept;

// Whether block logical of a hashed directory is an index node: its first
// block, or one whose first record spans the whole block.
bool is_directory_index_block(const std::uint8_t* block, std::uint32_t logical, std::uint32_t block_size) noexcept;

// A directory leaf block with its tail record.
checksum_check check_directory_leaf_checksum(std::uint32_t inode_seed, const std::uint8_t* block,
                                             std::uint32_t block_size) noexcept;

// An htree node (the root at logical block 0, or an inner node) with its dx tail.
checksum_check check_directory_index_checksum(std::uint32_t inode_seed, const std::uint8_t* block,
                                              std::uint32_t block_size) noexcept;
