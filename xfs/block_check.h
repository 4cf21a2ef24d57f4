// block_check: the self-description every v5 metadata block carries (magic,
// checksum, block number, volume uuid, owning inode), checked as one; on v4 the
// magic alone. A failure names the structure, its inode and its block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct xfs_superblock;

// Where one kind of block keeps its self-description; -1 where it has none.
struct block_layout {
    const char* structure;  // "directory block", "extent map block", ...
    int magic_offset;
    int magic_size;         // 2 or 4
    std::uint32_t magic_v4;
    std::uint32_t magic_v5;
    int crc_offset;
    int block_number_offset;
    int uuid_offset;
    int owner_offset;
};

extern const block_layout extent_map_block;
extern const block_layout directory_data_block;
extern const block_layout directory_block_form;
extern const block_layout directory_leaf1_block;
extern const block_layout directory_leafn_block;
extern const block_layout directory_node_block;
extern const block_layout symlink_block;

// Checks length bytes read from disk address byte_offset for inode owner;
// throws xfs_error naming what failed. The magic alone when the volume has no CRCs.
void check_block(const xfs_superblock& sb, const block_layout& layout, const std::uint8_t* bytes,
                 std::size_t length, std::uint64_t owner, std::int64_t byte_offset);

// The same test without the throw, for a block whose kind is being told.
bool has_magic(const xfs_superblock& sb, const block_layout& layout, const std::uint8_t* bytes,
               std::size_t length);

// The message of a damaged structure: "XFS inode 131, directory block at byte 8192: ...".
std::string structure_damage(const char* structure, std::uint64_t inode, std::int64_t byte_offset,
                             const std::string& what);

// The checksum XFS stores over a block whose crc field lies at crc_offset.
bool crc_matches(const std::uint8_t* bytes, std::size_t length, std::size_t crc_offset);
