// file_data: the bytes of a regular file through its extent map; holes and
// unwritten extents read as zeros, and the written ranges told for sparse copies.
#pragma once
#include <cstdint>
#include <vector>

#include "xfs/extent_map.h"
#include "xfs/inode_core.h"

struct xfs_superblock;
class metadata_reader;

struct byte_range {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

class file_data {
public:
    // Throws xfs_error for a realtime file or a fork that holds no file data.
    file_data(const xfs_superblock& sb, metadata_reader& reader, const xfs_inode& file);

    std::uint64_t size() const noexcept { return size_; }
    // Up to length bytes at offset (fewer at the end of the file); returns the count.
    // Threads may read at once where the partition allows it.
    std::size_t read(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) const;
    // The ranges that hold written data, adjacent extents joined, cut at the size.
    std::vector<byte_range> data_ranges() const;

private:
    const xfs_superblock& sb_;
    metadata_reader& reader_;
    std::uint64_t size_;
    std::uint64_t inode_;
    std::vector<xfs_extent> extents_;
    std::vector<std::uint8_t> inline_bytes_;
    bool is_inline_ = false;
};
