// btrfs_volume: one Btrfs file system over its devices, read-only: the top
// level (subvolume 5) as its root, every subvolume and snapshot as a folder at
// its place, as Linux shows it mounted with subvolid=5.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "btrfs/btrfs_format.h"
#include "btrfs/chunk_map.h"
#include "btrfs/logical_reader.h"
#include "btrfs/superblock.h"
#include "btrfs/tree_reader.h"

class partition_bytes;

namespace btrfs {

// An inode of one tree (subvolume).
struct inode_ref {
    std::uint64_t tree = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const inode_ref&, const inode_ref&) = default;
};

struct timestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

struct inode_info {
    std::uint64_t size = 0;
    std::uint64_t nbytes = 0;
    std::uint32_t nlink = 0, uid = 0, gid = 0, mode = 0;
    std::uint64_t rdev = 0;
    std::uint64_t flags = 0;
    timestamp atime, ctime, mtime, otime;
};

struct dir_entry {
    std::string name;
    inode_ref target;
    file_type type = file_type::unknown;
    bool subvolume = false;  // the root folder of another subvolume or snapshot
};

class btrfs_file;

class btrfs_volume {
public:
    // The devices given that hold this file system; those of another one are
    // left out. Throws btrfs_error when none holds Btrfs or the volume cannot be read.
    explicit btrfs_volume(const std::vector<partition_bytes*>& devices);
    ~btrfs_volume();

    inode_ref root() const { return {tree_id::top_subvolume, first_inode}; }
    inode_info stat(inode_ref ref) const;
    // In the order of the folder's index (creation order).
    std::vector<dir_entry> list(inode_ref dir) const;
    // By the name's hash, as Linux finds it.
    std::optional<dir_entry> lookup(inode_ref dir, std::string_view name) const;
    std::string read_link(inode_ref ref) const;
    std::unique_ptr<btrfs_file> open_file(inode_ref ref) const;

    // The subvolume Linux mounts when none is asked for, and its path from the
    // top level ("" for the top level itself, "@/home" for a nested one).
    std::uint64_t default_subvolume() const;
    std::string subvolume_path(std::uint64_t tree) const;

    const superblock& super() const { return super_; }
    std::string name() const;
    // What the reader left out and the user should know (an fsync log not replayed).
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Device ids the chunks name that no given device holds.
    const std::vector<std::uint64_t>& missing_devices() const { return missing_; }

    // For the file reader.
    const tree_reader& trees() const { return *trees_; }
    const logical_reader& logical() const { return *logical_; }
    tree_root csum_root() const { return csum_root_; }
    tree_root subvolume_root(std::uint64_t tree) const;

private:
    std::optional<dir_entry> entry_from(inode_ref dir, const std::uint8_t* item, std::uint32_t size,
                                        std::uint32_t& used) const;

    superblock super_;
    chunk_map chunks_;
    std::unique_ptr<logical_reader> logical_;
    std::unique_ptr<tree_reader> trees_;
    tree_root root_tree_;
    tree_root csum_root_;
    std::vector<std::string> warnings_;
    std::vector<std::uint64_t> missing_;
    mutable std::mutex roots_mutex_;
    mutable std::map<std::uint64_t, tree_root> roots_;
};

}  // namespace btrfs
