// inode_core: one on-disk inode (v2 or v3) decoded: kind, sizes, times, and
// where its data fork lies within the inode's bytes.
#pragma once
#include <cstdint>
#include <vector>

struct xfs_superblock;

struct xfs_time {
    std::int64_t seconds = 0;  // since 1970, UTC
    std::uint32_t nanoseconds = 0;
};

enum class fork_format : std::uint8_t { device = 0, local = 1, extents = 2, btree = 3 };

struct xfs_inode {
    std::uint64_t number = 0;
    std::uint16_t mode = 0;
    std::uint8_t version = 0;
    fork_format format = fork_format::extents;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint32_t links = 0;
    std::uint64_t size = 0;
    std::uint64_t blocks = 0;     // file-system blocks held, the forks' trees included
    std::uint64_t extent_count = 0;
    std::uint16_t flags = 0;
    std::uint64_t flags2 = 0;
    std::uint32_t device = 0;     // a device node's number, as Linux encodes it
    xfs_time atime, mtime, ctime, crtime;
    bool realtime = false;
    // The data fork's bytes, copied out of the inode.
    std::vector<std::uint8_t> data_fork;

    bool is_directory() const noexcept { return (mode & 0170000) == 0040000; }
    bool is_regular() const noexcept { return (mode & 0170000) == 0100000; }
    bool is_symlink() const noexcept { return (mode & 0170000) == 0120000; }
};

// Decodes the inode_size bytes of inode `number`; throws xfs_error naming the inode
// when its checks fail (magic, version, on v5 checksum, number and uuid, fork bounds).
xfs_inode decode_inode(const xfs_superblock& sb, const std::uint8_t* bytes, std::uint64_t number,
                       std::int64_t byte_offset);
