// directory_entries: the names of a directory's short form (in the inode) and of
// its data blocks (block form and the data blocks of the leaf, node and B+tree
// forms), in the order they are stored; each record checked before its use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct xfs_superblock;
struct xfs_inode;

struct xfs_dir_entry {
    std::string name;
    std::uint64_t inode = 0;
    std::uint8_t file_type = 0;      // 0 when the volume keeps no type in its entries
    std::uint64_t address = 0;       // byte offset in the directory, as the hash index points at it
};

// Entries of a short-form directory, "." and ".." left out. parent gets "..".
std::vector<xfs_dir_entry> short_form_entries(const xfs_superblock& sb, const xfs_inode& dir, std::uint64_t& parent);

// Where a data block's records end: its size, or, for the single-block form,
// where the hash entries of its tail begin. Throws on a tail that does not fit.
std::size_t data_area_end(const xfs_superblock& sb, const std::uint8_t* block, std::size_t length,
                          bool block_form, std::uint64_t owner, std::int64_t byte_offset);

// Appends the entries of one directory data block (already checked for magic and
// self-description) found at byte `directory_offset` of the directory. "." and
// ".." are left out.
void data_block_entries(const xfs_superblock& sb, const std::uint8_t* block, std::size_t end,
                        std::uint64_t directory_offset, std::uint64_t owner, std::int64_t byte_offset,
                        std::vector<xfs_dir_entry>& out);

// The record at offset `at` of a data block, when one starts there.
bool entry_at(const xfs_superblock& sb, const std::uint8_t* block, std::size_t end, std::size_t at,
              xfs_dir_entry& out);
