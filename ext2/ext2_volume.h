// ext2_volume: the ext2 file system of one partition: the superblock checks and
// geometry made at mounting, the group descriptors, and reading inodes and blocks.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "disk/block_caching.h"
#include "disk/file_system.h"
#include "ext2/superblock_fields.h"

class partition;

inline constexpr std::uint32_t ext2_root_inode = 2;
inline constexpr std::uint32_t ext2_inode_size = 128;
// Above this the partition's 1 MiB cache would have too few slots to be of use.
inline constexpr std::uint32_t ext2_max_block_size = 65536;

class ext2_volume : public file_system {
public:
    // Mounts the volume on the partition; throws ext2fs::ext2fs_error for a
    // partition that does not hold a volume this reader can use.
    explicit ext2_volume(partition& owner);
    ~ext2_volume() override;

    // The file_system_factory for physical_disk.
    static std::unique_ptr<file_system> mount(partition& owner);

    std::uint32_t root_inode() const noexcept { return ext2_root_inode; }

    // The inode table block holding inode n; throws for a number that cannot be read.
    std::uint32_t inode_table_block(std::uint32_t n) const;

    // Copies inode n into destination (128 bytes), or with no destination only
    // makes sure its block is loaded. False when the device read failed.
    bool read_inode(std::uint32_t n, std::uint8_t* destination);

    // Reads block b (length: one block); throws for a number outside the volume.
    bool read_block(std::uint32_t b, void* buffer, std::uint32_t length, block_caching caching);

    // Reads count consecutive blocks from first straight from the device, around
    // the cache; throws if any of them lies outside the volume.
    bool read_block_run(std::uint32_t first, std::uint32_t count, void* buffer);

    // Throws the block error unless b names a block of the volume.
    void check_block(std::uint32_t b) const;

    std::uint32_t blocks_count() const noexcept { return sb_blocks_count(superblock_); }
    std::uint32_t inodes_count() const noexcept { return sb_inodes_count(superblock_); }
    std::uint32_t first_inode() const noexcept { return first_inode_; }
    std::uint32_t inodes_per_group() const noexcept { return inodes_per_group_; }
    std::uint32_t inodes_per_block() const noexcept { return inodes_per_block_; }
    std::uint32_t descriptors_per_block() const noexcept { return descriptors_per_block_; }
    std::uint32_t first_data_block() const noexcept { return first_data_block_; }
    std::uint32_t groups_count() const noexcept { return groups_count_; }
    std::uint32_t descriptor_block_count() const noexcept {
        return static_cast<std::uint32_t>(descriptor_blocks_.size());
    }
    std::uint32_t inode_size() const noexcept { return inode_size_; }
    // Bytes the volume spans: blocks count times block size.
    std::uint64_t volume_bytes() const noexcept {
        return static_cast<std::uint64_t>(blocks_count()) * block_size_;
    }
    const superblock_image& superblock() const noexcept { return superblock_; }

private:
    void check_superblock_geometry() const;
    void load_descriptor_blocks();
    std::int64_t block_offset(std::uint32_t b) const noexcept {
        return static_cast<std::int64_t>(b) * block_size_;
    }

    superblock_image superblock_{};
    std::vector<std::uint8_t> inode_block_buffer_;
    std::vector<std::vector<std::uint8_t>> descriptor_blocks_;
    std::uint32_t first_inode_ = 0;
    std::uint32_t descriptors_per_block_ = 0;
    std::uint32_t inodes_per_block_ = 0;
    std::uint32_t inodes_per_group_ = 0;
    std::uint32_t first_data_block_ = 0;
    std::uint32_t inode_size_ = ext2_inode_size;
    std::uint32_t groups_count_ = 0;
    std::uint32_t inode_block_number_ = ~std::uint32_t{0};
};
