// extent_map: a data fork's extents, from the inode's list or from its B+tree of
// any depth, checked for order and overlap.
#pragma once
#include <cstdint>
#include <vector>

#include "xfs/inode_core.h"

struct xfs_superblock;
class metadata_reader;

struct xfs_extent {
    std::uint64_t file_block = 0;  // first block of the file it maps
    std::uint64_t fs_block = 0;    // where it lies (AG in the high bits)
    std::uint64_t count = 0;
    bool unwritten = false;        // allocated, never written: reads as zeros
};

// One 16-byte on-disk extent record.
xfs_extent decode_extent(const std::uint8_t* record) noexcept;

// The extents of an inode's data fork (extents or btree format), in file order.
// Throws xfs_error naming the inode and block at any damage or loop.
std::vector<xfs_extent> read_extent_map(const xfs_superblock& sb, metadata_reader& reader, const xfs_inode& inode);
