// btrfs_file: a regular file's bytes from its extents: inline, regular,
// preallocated, holes, compressed; every data block checked against the
// checksum tree and read from another copy when it fails.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "btrfs/btrfs_volume.h"
#include "btrfs/decompress.h"

namespace btrfs {

struct file_extent {
    std::uint64_t file_offset = 0;
    std::uint64_t length = 0;  // bytes of the file it gives
    std::uint8_t type = 0;     // 0 inline, 1 regular, 2 preallocated
    compression compressed = compression::none;
    std::uint64_t disk_bytenr = 0, disk_num_bytes = 0, offset = 0, ram_bytes = 0;
    std::vector<std::uint8_t> inline_data;
};

class btrfs_file {
public:
    // Throws btrfs_error when the extents are damaged.
    btrfs_file(const btrfs_volume& volume, inode_ref ref, const inode_info& info);

    std::uint64_t size() const { return size_; }
    // Bytes [offset, offset + length) of the file, within size(); zeros past it.
    // Throws btrfs_error when data cannot be read or fails its checksum in every
    // copy. Several threads may read at once.
    void read(std::uint64_t offset, void* buffer, std::uint64_t length);
    // The runs [start, end) no extent gives data (holes, preallocated space),
    // in order, joined where they meet, the last one possibly up to size().
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& holes() const { return holes_; }
    // Whether [offset, offset + length) lies inside one hole.
    bool is_hole(std::uint64_t offset, std::uint64_t length) const;

private:
    void read_plain(const file_extent& e, std::uint64_t from, std::uint8_t* out, std::uint64_t length);
    std::vector<std::uint8_t> plain_extent(const file_extent& e);
    void read_checked(std::uint64_t logical, std::uint8_t* out, std::uint64_t length);
    std::vector<std::uint8_t> stored_checksums(std::uint64_t logical, std::uint64_t sectors);

    const btrfs_volume& volume_;
    std::uint64_t size_;
    bool checked_;
    std::vector<file_extent> extents_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> holes_;
    std::mutex mutex_;  // the two below, kept between reads
    std::optional<found_item> csum_item_;
    std::uint64_t cached_bytenr_ = 0;
    std::vector<std::uint8_t> cached_plain_;
};

}  // namespace btrfs
