// ext2_volume: the ext2 file system of one partition: the superblock checks and
// geometry made at mounting, the group descriptors, and reading inodes and blocks.
#pragma once
#include <cstdint>
#include <memory>
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "disk/block_caching.h"
#include "disk/block_number.h"
#include "ext2/inode_extra.h"
#include "ext2/inode_number.h"
#include "ext2/metadata_checksum.h"
#include "ext2/superblock_fields.h"
#include "ext2/volume_capabilities.h"
#include "ext2/volume_features.h"
#include "ext2/volume_options.h"
#include "volume/mounted_volume.h"

class partition;

inline constexpr std::uint32_t ext2_root_inode = 2;
inline constexpr std::uint32_t ext2_inode_size = 128;
// Above this the partition's 1 MiB cache would have too few slots to be of use.
inline constexpr std::uint32_t ext2_max_block_size = 65536;

class ext2_volume : public mounted_volume {
public:
    // Mounts the volume on the partition; throws ext2fs::ext2fs_error for a
    // partition that does not hold a volume this reader can use.
    explicit ext2_volume(partition& owner, volume_options options = {});
    ~ext2_volume() override;

    // The classic file_system_factory for physical_disk.
    static std::unique_ptr<file_system> mount(partition& owner);
    // The factory for the given options. In modern mode a refused volume does
    // not end its drive's layout: the partition holds a refused_file_system
    // with the reason, and the partitions after it are still made.
    static file_system_factory mount_factory(volume_options options);

    const volume_options& options() const noexcept { return options_; }
    // Decided at mount from the options; what the readers go by.
    const volume_capabilities& capabilities() const noexcept { return capabilities_; }
    const volume_features& features() const noexcept { return features_; }
    // What the volume's metadata checksums are; none where they are not read
    // (classic mode).
    const volume_checksums& checksums() const noexcept { return checksums_; }
    // One line for the user about how the volume is read; empty for most.
    const std::string& mount_warning() const noexcept { return mount_warning_; }
    // The journal replay left out what Linux would replay (the warning says what).
    bool read_short_of_linux() const noexcept override { return read_short_of_linux_; }

    inode_number root_inode() const noexcept { return inode_number{ext2_root_inode}; }
    // s_journal_inum of a volume with an internal journal; 0 without one.
    inode_number journal_inode() const noexcept {
        return inode_number{features_.has_compat(feature::has_journal) ? sb_journal_inum(superblock_) : 0};
    }

    // The inode table block holding inode n; throws for a number that cannot be read.
    block_number inode_table_block(inode_number n) const;

    // Threads may read inodes and blocks at once: what they share (the inode
    // block held last, the partition's cache) is taken one at a time.

    // Copies inode n into destination (128 bytes), or with no destination only
    // makes sure its block is loaded; with extra, also what a modern volume
    // reads beyond the 128 bytes (zeros on a classic one). False when the
    // device read failed. Throws for a record with a damaged i_extra_isize.
    bool read_inode(inode_number n, std::uint8_t* destination, inode_extra* extra = nullptr);

    // The whole on-disk record of inode n, inode_size bytes, as read_inode reads it.
    // caching off: the inode's table block does not go through the partition's
    // cache either (a copy's readers, which read each block's inodes in turn).
    bool read_inode_record(inode_number n, std::vector<std::uint8_t>& record,
                           block_caching caching = block_caching::on);

    // The extra fields of a whole record read above: zeros on a classic volume.
    // Throws for a damaged i_extra_isize.
    inode_extra extra_of(inode_number n, const std::uint8_t* record) const;

    // Reads block b (length: one block); throws for a number outside the volume.
    bool read_block(block_number b, void* buffer, std::uint32_t length, block_caching caching);

    // Reads count consecutive blocks from first straight from the device, around
    // the cache; throws if any of them lies outside the volume.
    bool read_block_run(block_number first, std::uint32_t count, void* buffer);

    // Throws the block error unless b names a block of the volume.
    void check_block(block_number b) const;

    // With 64bit on a modern volume, both halves.
    std::uint64_t blocks_count() const noexcept { return blocks_count_; }
    std::uint32_t inodes_count() const noexcept { return sb_inodes_count(superblock_); }
    std::uint32_t first_inode() const noexcept { return first_inode_; }
    std::uint32_t inodes_per_group() const noexcept { return inodes_per_group_; }
    std::uint32_t inodes_per_block() const noexcept { return inodes_per_block_; }
    std::uint32_t descriptors_per_block() const noexcept { return descriptors_per_block_; }
    std::uint32_t descriptor_size() const noexcept { return descriptor_size_; }
    std::uint32_t first_data_block() const noexcept { return first_data_block_; }
    std::uint32_t groups_count() const noexcept { return groups_count_; }
    std::uint32_t descriptor_block_count() const noexcept {
        return static_cast<std::uint32_t>(descriptor_block_numbers_.size());
    }
    // The block each descriptor block was read from, in order.
    const std::vector<std::uint64_t>& descriptor_block_numbers() const noexcept { return descriptor_block_numbers_; }
    std::uint32_t inode_size() const noexcept { return inode_size_; }
    // Bytes the volume spans: blocks count times block size.
    std::uint64_t volume_bytes() const noexcept { return blocks_count() * block_size_; }
    const superblock_image& superblock() const noexcept { return superblock_; }

    // The volume as every file system offers it (ext2/ext2_volume_items.cpp).
    // Items are inodes, their id's low half the inode number.
    volume_item root() override;
    volume_item read_item(item_id id) override;
    bool list(item_id folder, const std::function<void(const volume_item&)>& child,
              const std::function<bool()>& keep_going = {}) override;
    std::optional<volume_item> look_up(item_id folder, const std::string& name, bool& is_folder) override;
    std::unique_ptr<volume_file> open(item_id file, block_caching caching) override;
    std::string link_target(item_id link) override;
    volume_facts facts() const override;
    program_mode read_mode() const noexcept override { return options_.mode; }
    std::vector<std::string> warnings() const override;

private:
    // The inode of an item; throws for one that cannot be read.
    inode_image inode_of(item_id item, inode_extra* extra = nullptr);

    void load_geometry();
    void replay_journal();
    void check_modern_superblock();
    void check_modern_group_bounds() const;
    void check_superblock_geometry() const;
    void load_descriptor_blocks();
    // Reads the descriptor blocks again one at a time into one buffer, for
    // each descriptor calling visit(group, descriptor).
    template <class Visit>
    void for_each_descriptor(Visit&& visit);
    void check_descriptors();
    void check_root();
    struct inode_block_shard;
    void check_inode_record(inode_number n, block_number b, const std::uint8_t* record) const;
    void read_descriptor_block(std::uint64_t b, std::vector<std::uint8_t>& buffer);
    std::uint64_t inode_table_of(const std::uint8_t* descriptor) const noexcept;
    // The shard that holds block b once loaded, locked by the caller.
    inode_block_shard& shard_of(block_number b) noexcept;
    const std::uint8_t* inode_slot(const inode_block_shard& shard, inode_number n) const noexcept;
    bool load_inode_block(inode_block_shard& shard, block_number b, block_caching caching);
    // Calls use(record) with inode n's record, checked, its shard locked; false if unreadable.
    template <class Use>
    bool with_inode_record(inode_number n, block_caching caching, Use&& use);

    volume_options options_;
    volume_capabilities capabilities_;
    volume_features features_;
    volume_checksums checksums_;
    // A group whose descriptor fails its checksum; its text is made only when
    // an inode of it is asked for, so a huge volume keeps no strings.
    struct descriptor_fault {
        std::uint32_t group = 0;
        checksum_check check;
    };
    // In group order; few or none.
    std::vector<descriptor_fault> descriptor_faults_;
    std::string mount_warning_;
    bool read_short_of_linux_ = false;
    superblock_image superblock_{};
    // Inode table blocks read last, each for the next inodes in it, shared by
    // block number so that threads reading inodes of other blocks (a copy's
    // writers) neither wait for each other nor drop each other's block.
    struct inode_block_shard {
        std::mutex mutex;
        std::vector<std::uint8_t> buffer;
        block_number number{~std::uint64_t{0}};
    };
    static constexpr std::size_t inode_block_shards = 16;
    std::array<inode_block_shard, inode_block_shards> inode_blocks_;
    // Per group, the first block of its inode table: all that reading keeps of
    // the descriptors, which are read and dropped block by block.
    std::vector<std::uint64_t> inode_tables_;
    std::vector<std::uint64_t> descriptor_block_numbers_;
    std::uint32_t first_inode_ = 0;
    std::uint32_t descriptors_per_block_ = 0;
    std::uint32_t descriptor_size_ = group_descriptor_size;
    std::uint32_t inodes_per_block_ = 0;
    std::uint32_t inodes_per_group_ = 0;
    std::uint32_t first_data_block_ = 0;
    std::uint64_t blocks_count_ = 0;
    std::uint32_t inode_size_ = ext2_inode_size;
    std::uint32_t groups_count_ = 0;
    static constexpr block_number no_inode_block{~std::uint64_t{0}};
};
