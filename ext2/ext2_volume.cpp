#include "ext2/ext2_volume.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "disk/ext2fs_error.h"
#include "disk/partition.h"

namespace {

using ext2fs::ext2fs_error;

[[noreturn]] void refuse(const std::string& message) { throw ext2fs_error(message); }

}  // namespace

ext2_volume::ext2_volume(partition& owner) : file_system(owner) {
    // A failed read may leave part of the image written; start again from zeros
    // so that the magic test, not stale bytes, decides.
    if (!owner_.read(superblock_offset, superblock_.data(), superblock_size)) superblock_.fill(0);

    if (sb_magic(superblock_) != ext2_magic) refuse("Can't find an ext2 filesystem.");

    if (sb_rev_level(superblock_) == 0) {
        inode_size_ = ext2_inode_size;
        first_inode_ = 11;
    } else {
        inode_size_ = sb_inode_size(superblock_);
        first_inode_ = sb_first_ino(superblock_);
        if (inode_size_ != ext2_inode_size) refuse("EXT2-fs: unsupported inode size.");
    }

    // Checked before the partition sizes its cache from it.
    const std::uint32_t log_block_size = sb_log_block_size(superblock_);
    if (log_block_size > 6)
        refuse("Unsupported block size: s_log_block_size " + std::to_string(log_block_size) +
               " is above 6 (65536 bytes)");
    const std::uint32_t block_size = 1024u << log_block_size;
    owner_.set_block_size(block_size);
    block_size_ = block_size;

    inodes_per_block_ = block_size / inode_size_;
    first_data_block_ = sb_first_data_block(superblock_);
    descriptors_per_block_ = block_size / group_descriptor_size;
    inodes_per_group_ = sb_inodes_per_group(superblock_);

    const std::uint32_t frag_shift = static_cast<std::uint32_t>(sb_log_frag_size(superblock_)) & 31u;
    if (frag_shift >= 22) refuse("Can't find an ext2 filesystem.");

    check_superblock_geometry();
    load_descriptor_blocks();
    inode_block_buffer_.resize(static_cast<std::size_t>(inodes_per_block_) * inode_size_);
}

ext2_volume::~ext2_volume() = default;

std::unique_ptr<file_system> ext2_volume::mount(partition& owner) {
    return std::make_unique<ext2_volume>(owner);
}

void ext2_volume::check_superblock_geometry() const {
    const std::uint32_t blocks = sb_blocks_count(superblock_);
    const std::uint32_t blocks_per_group = sb_blocks_per_group(superblock_);
    if (blocks_per_group == 0) refuse("The superblock gives 0 blocks per group");
    if (inodes_per_group_ == 0) refuse("The superblock gives 0 inodes per group");
    if (blocks <= first_data_block_)
        refuse("The superblock gives " + std::to_string(blocks) +
               " blocks, not more than its first data block " + std::to_string(first_data_block_));
}

void ext2_volume::load_descriptor_blocks() {
    const std::uint64_t blocks = sb_blocks_count(superblock_);
    const std::uint64_t blocks_per_group = sb_blocks_per_group(superblock_);
    // In 64 bits: near 2^32 blocks the 32-bit sum would wrap to a handful of groups.
    const std::uint64_t groups = (blocks - first_data_block_ + blocks_per_group - 1) / blocks_per_group;
    const std::uint64_t table_blocks = (groups + descriptors_per_block_ - 1) / descriptors_per_block_;
    const std::uint64_t table_start = static_cast<std::uint64_t>(first_data_block_) + 1;
    // The table follows the superblock inside the first group; on a damaged
    // superblock this also bounds what mounting reads and keeps.
    if (table_blocks + 1 > blocks_per_group)
        refuse("The group descriptor table (" + std::to_string(table_blocks) +
               " blocks) does not fit the first group of " + std::to_string(blocks_per_group) + " blocks");
    if (table_start + table_blocks > blocks)
        refuse("The group descriptor table (" + std::to_string(table_blocks) + " blocks from block " +
               std::to_string(table_start) + ") does not fit the volume's " + std::to_string(blocks) +
               " blocks");
    groups_count_ = static_cast<std::uint32_t>(groups);

    // One buffer per block actually read: a count the device cannot back
    // allocates no more than the device holds.
    for (std::uint64_t i = 0; i < table_blocks; ++i) {
        std::vector<std::uint8_t> descriptors(block_size_);
        const std::uint64_t b = table_start + i;
        if (!owner_.read(static_cast<std::int64_t>(b * block_size_), descriptors.data(), block_size_))
            refuse("Can't read group descriptor block " + std::to_string(b));
        descriptor_blocks_.push_back(std::move(descriptors));
    }
}

std::uint32_t ext2_volume::inode_table_block(std::uint32_t n) const {
    const bool reserved_readable = n == 2 || n == 3 || n == 4;
    if ((!reserved_readable && n < first_inode_) || n == 0 || n > inodes_count())
        refuse("Attempting to read inode " + std::to_string(n) + " (inode count: " +
               std::to_string(inodes_count()) + ")");
    const std::uint32_t group = (n - 1) / inodes_per_group_;
    if (group >= groups_count_)
        refuse("Inode " + std::to_string(n) + " lies in group " + std::to_string(group) +
               ", beyond the " + std::to_string(groups_count_) + " groups of the volume");
    const std::uint8_t* descriptor = descriptor_blocks_[group / descriptors_per_block_].data() +
                                     (group % descriptors_per_block_) * group_descriptor_size;
    return gd_inode_table(descriptor) + ((n - 1) % inodes_per_group_) / inodes_per_block_;
}

bool ext2_volume::read_inode(std::uint32_t n, std::uint8_t* destination) {
    const std::uint32_t b = inode_table_block(n);
    if (b == 0) return false;
    if (b != inode_block_number_) {
        if (!read_block(b, inode_block_buffer_.data(), block_size_, block_caching::on)) {
            // The buffer may no longer hold the block it held before.
            inode_block_number_ = ~std::uint32_t{0};
            return false;
        }
        inode_block_number_ = b;
    }
    if (destination) {
        // The index inside the group, not the inode number, places the inode in
        // its block; the two agree whenever a group fills whole blocks.
        const std::uint32_t slot = ((n - 1) % inodes_per_group_) % inodes_per_block_;
        std::memcpy(destination, inode_block_buffer_.data() + static_cast<std::size_t>(slot) * inode_size_,
                    inode_size_);
    }
    return true;
}

void ext2_volume::check_block(std::uint32_t b) const {
    if (b == 0 || b >= blocks_count())
        refuse("Attempting to read block " + std::to_string(b) + " (block count: " +
               std::to_string(blocks_count()) + ")");
}

bool ext2_volume::read_block(std::uint32_t b, void* buffer, std::uint32_t length, block_caching caching) {
    check_block(b);
    return owner_.read_blocks(block_offset(b), buffer, length, caching);
}

bool ext2_volume::read_block_run(std::uint32_t first, std::uint32_t count, void* buffer) {
    check_block(first);
    if (count == 0) return true;
    check_block(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first} + count - 1,
                                                                   0xFFFFFFFFu)));
    const std::uint64_t length = static_cast<std::uint64_t>(count) * block_size_;
    if (length > 0xFFFFFFFFu) return false;
    return owner_.read(block_offset(first), buffer, static_cast<std::uint32_t>(length));
}
