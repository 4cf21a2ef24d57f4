// xfs_volume: an XFS volume mounted read-only on a partition's bytes: its
// superblock, its inodes, directories, files and links.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/container/shared_page_cache.h"
#include "xfs/directory_entries.h"
#include "xfs/file_data.h"
#include "xfs/inode_core.h"
#include "xfs/metadata_reader.h"
#include "xfs/superblock.h"

class partition_bytes;

// Reads of the partition, widened to its sectors, every range checked against its size.
class partition_metadata_reader final : public metadata_reader {
public:
    explicit partition_metadata_reader(partition_bytes& bytes) : bytes_(bytes) {}
    void read_into(std::int64_t offset, std::uint32_t length, std::uint8_t* out) override;

private:
    partition_bytes& bytes_;
};

class xfs_volume {
public:
    // Throws xfs_error when the partition holds no XFS volume this reader reads.
    // volume_name names the volume in warnings.
    xfs_volume(partition_bytes& bytes, std::string volume_name);

    const xfs_superblock& superblock() const noexcept { return sb_; }
    // What the reader saw and read past (a log not cleanly unmounted), one text each.
    const std::vector<std::string>& warnings() const noexcept { return warnings_; }

    // Safe from several threads at once: the inodes' bytes come from a bounded
    // cache of inode clusters shared by all readers.
    xfs_inode inode(std::uint64_t number);
    xfs_inode root() { return inode(sb_.root_inode); }
    std::vector<xfs_dir_entry> entries(const xfs_inode& dir);
    std::optional<xfs_dir_entry> find(const xfs_inode& dir, std::string_view name);
    file_data open_file(const xfs_inode& file);
    std::string link_target(const xfs_inode& link);

private:
    partition_metadata_reader reader_;
    std::int64_t size_;
    xfs_superblock sb_;
    std::vector<std::string> warnings_;
    // Siblings' inodes lie together in their chunk: a listing reads each cluster
    // once instead of once per child.
    container::shared_page_cache inode_clusters_;
};
