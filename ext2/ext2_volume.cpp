/*
 * Mounts an ext2-family volume on a partition and reads its inodes and blocks. Construction reads
 * the superblock, derives the geometry and collects where each group's inode table starts, then
 * replays a pending journal and, where metadata is verified, checks the descriptors and the root
 * inode; a volume that fails is refused by an exception. An inode number is later turned into a
 * table block, loaded into one of sixteen locked shards, checked and handed to a callback. Block
 * reads are bounds-checked and passed to the partition. Which checks run follows from the
 * capabilities fixed at mounting.
 */
#include "ext2/ext2_volume.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"
#include "ext2/descriptor_bounds.h"
#include "ext2/descriptor_placement.h"
#include "ext2/inode_fields.h"
#include "ext2/journal_recovery.h"
#include "ext2/journal_replay_bytes.h"

namespace {

using ext2fs::ext2fs_error;

[[noreturn]] void refuse(const std::string& message) { throw ext2fs_error(message); }

[[noreturn]] void refuse_block(std::uint64_t b, std::uint32_t blocks_count) {
    refuse("Attempting to read block " + std::to_string(b) + " (block count: " + std::to_string(blocks_count) + ")");
}

constexpr std::uint32_t max_descriptor_size = 1024;

}  // namespace

ext2_volume::ext2_volume(partition& owner, volume_options options)
    : mounted_volume(owner), options_(options), capabilities_(capabilities_for(options.mode)) {
    // Must come first: replaying the journal reads inodes and blocks through this object, which
    // needs the block size and the inode tables.
    load_geometry();
    if (features_.has_incompat(feature::needs_recovery)) replay_journal();
    // On the volume as the journal leaves it.
    if (capabilities_.verified_metadata) {
        // Runs before the root check because reading inode 2 consults the faults gathered here: if
        // the descriptor of its group failed its checksum, the read throws and the mount is
        // refused.
        check_descriptors();
        check_root();
    }
}

// The journal is read through the volume as it stands; what it replays is laid
// under the cache, and the superblock and descriptors are read again through it.
void ext2_volume::replay_journal() {
    journal_recovery recovery = recover_journal(*this);
    if (recovery.overlay) {
        owner_.layer_bytes([&recovery](std::unique_ptr<partition_bytes> under) -> std::unique_ptr<partition_bytes> {
            return std::make_unique<journal_replay_bytes>(std::move(under), std::move(recovery.overlay));
        });
        // The replayed blocks may include the superblock or descriptors, so the geometry taken
        // before the overlay was in place can be out of date.
        load_geometry();
    }
    mount_warning_ = recovery.warning;
    read_short_of_linux_ = recovery.short_of_linux;
}

// Runs once per mount, and a second time after a replay that produced an overlay. It therefore
// clears what an earlier run gathered; the descriptor loader appends to its lists and would
// otherwise leave the old entries in front. The steps depend on each other: sizes are validated
// before they serve as divisors, and the descriptors are read last.
void ext2_volume::load_geometry() {
    inode_tables_.clear();
    descriptor_faults_.clear();
    descriptor_block_numbers_.clear();
    descriptor_size_ = group_descriptor_size;
    // Inode blocks loaded before a replay may differ from what the overlay now gives, so each
    // shard forgets its block.
    for (inode_block_shard& shard : inode_blocks_) shard.number = no_inode_block;
    // A failed read may leave part of the image written; start again from zeros
    // so that the magic test, not stale bytes, decides.
    if (!owner_.read(superblock_offset, superblock_.data(), superblock_size)) superblock_.fill(0);

    if (sb_magic(superblock_) != ext2_magic) refuse("Can't find an ext2 filesystem.");
    blocks_count_ = sb_blocks_count(superblock_);

    if (capabilities_.verified_metadata) {
        checksums_ = volume_checksums_of(superblock_);
        // Before any other field is believed.
        if (checksums_.metadata) {
            const checksum_check check = check_superblock_checksum(superblock_);
            if (!check.ok()) refuse("The superblock" + check.text());
        }
    }
    // Without this capability the feature words are not taken from the superblock, so the feature
    // tests further on see features_ as it was constructed.
    if (capabilities_.features) {
        features_ = {sb_feature_compat(superblock_), sb_feature_incompat(superblock_),
                     sb_feature_ro_compat(superblock_)};
        if (const auto unreadable = unreadable_features_text(features_.incompat)) refuse(*unreadable);
    }

    // Revision 0 has no superblock fields for these two values; its inodes are 128 bytes and its
    // first ordinary inode is 11.
    if (sb_rev_level(superblock_) == 0) {
        inode_size_ = ext2_inode_size;
        first_inode_ = 11;
    } else {
        inode_size_ = sb_inode_size(superblock_);
        first_inode_ = sb_first_ino(superblock_);
        if (!capabilities_.wide_inodes && inode_size_ != ext2_inode_size) refuse("EXT2-fs: unsupported inode size.");
    }

    // Checked before the partition sizes its cache from it.
    const std::uint32_t log_block_size = sb_log_block_size(superblock_);
    if (log_block_size > 6)
        refuse("Unsupported block size: s_log_block_size " + std::to_string(log_block_size) +
               " is above 6 (65536 bytes)");
    // A logged size of 0 gives 1024 bytes, 2 gives 4096, and 6, the largest let through, gives
    // 65536.
    const std::uint32_t block_size = 1024u << log_block_size;
    owner_.set_block_size(block_size);
    block_size_ = block_size;
    // Has to precede the divisions below: it rejects an inode size of 0 or one larger than a
    // block, and may replace the descriptor size and widen the block count. With 4096-byte blocks,
    // 256-byte inodes and 64-byte descriptors, a block then holds 16 inodes or 64 descriptors.
    check_modern_superblock();

    inodes_per_block_ = block_size / inode_size_;
    first_data_block_ = sb_first_data_block(superblock_);
    descriptors_per_block_ = block_size / descriptor_size_;
    inodes_per_group_ = sb_inodes_per_group(superblock_);

    // Only the low five bits count, so a field of 32 acts as 0; results from 22 to 31 refuse the
    // volume.
    const std::uint32_t frag_shift = static_cast<std::uint32_t>(sb_log_frag_size(superblock_)) & 31u;
    if (frag_shift >= 22) refuse("Can't find an ext2 filesystem.");

    // Precedes the descriptor loading, which divides by the blocks per group and subtracts the
    // first data block from the block count.
    check_superblock_geometry();
    if (capabilities_.group_bounds) check_modern_group_bounds();
    load_descriptor_blocks();
    // Each buffer must hold a full block, since that is what a load writes into it. The product
    // equals the block size because the inode size is by now a power of two no larger than a
    // block: 16 inodes of 256 bytes make 4096.
    for (inode_block_shard& shard : inode_blocks_)
        shard.buffer.resize(static_cast<std::size_t>(inodes_per_block_) * inode_size_);
}

ext2_volume::~ext2_volume() = default;

std::unique_ptr<file_system> ext2_volume::mount(partition& owner) { return std::make_unique<ext2_volume>(owner); }

file_system_factory ext2_volume::mount_factory(volume_options options) {
    // The options are captured by value, so the factory can outlive the call that made it.
    return [options](partition& owner) -> std::unique_ptr<file_system> {
        // In classic mode the exception reaches the caller. Otherwise an ext2fs_error becomes a
        // placeholder file system, while exceptions of other types still pass through.
        if (options.mode == program_mode::classic) return std::make_unique<ext2_volume>(owner, options);
        try {
            return std::make_unique<ext2_volume>(owner, options);
        } catch (const ext2fs_error& refusal) {
            return std::make_unique<refused_file_system>(owner, refusal);
        }
    };
}

// What a modern volume needs beyond the classic checks: an inode size it can
// place in its blocks, descriptors it can decode, and block numbers in 32 bits.
void ext2_volume::check_modern_superblock() {
    if (capabilities_.wide_inodes &&
        (inode_size_ < ext2_inode_size || !std::has_single_bit(inode_size_) || inode_size_ > block_size_))
        refuse("Unsupported inode size " + std::to_string(inode_size_) +
               ": a power of two from 128 to the block size (" + std::to_string(block_size_) + ") is needed");
    // Without the 64bit feature the descriptor size stays at the default set by load_geometry, and
    // the block count keeps only its low half.
    if (features_.has_incompat(feature::bit64)) {
        descriptor_size_ = sb_desc_size(superblock_);
        if (descriptor_size_ < wide_group_descriptor_size || descriptor_size_ > max_descriptor_size ||
            !std::has_single_bit(descriptor_size_))
            refuse("Unsupported group descriptor size " + std::to_string(descriptor_size_) +
                   ": a power of two from 64 to 1024 is needed");
        // The high half is added above the low 32 bits: a high half of 1 with a low half of 0
        // means 4294967296 blocks.
        if (capabilities_.wide_block_numbers) blocks_count_ |= std::uint64_t{sb_blocks_count_hi(superblock_)} << 32;
    }
}

// One bitmap block per group bounds both; a damaged superblock could otherwise
// ask for a descriptor per handful of blocks.
void ext2_volume::check_modern_group_bounds() const {
    // One bit stands for one block or inode, so a 4096-byte bitmap block covers 32768 of them.
    // With bigalloc a bit stands for a cluster instead, which is why the upper limit on blocks is
    // lifted below while the one on inodes remains.
    const std::uint64_t bitmap_bits = std::uint64_t{block_size_} * 8;
    const std::uint32_t blocks_per_group = sb_blocks_per_group(superblock_);
    if (blocks_per_group < 8 || (!features_.has_ro_compat(feature::bigalloc) && blocks_per_group > bitmap_bits))
        refuse("The superblock gives " + std::to_string(blocks_per_group) + " blocks per group, outside 8 to " +
               std::to_string(bitmap_bits));
    if (sb_inodes_per_group(superblock_) > bitmap_bits)
        refuse("The superblock gives " + std::to_string(sb_inodes_per_group(superblock_)) +
               " inodes per group, more than " + std::to_string(bitmap_bits));
}

// Guards the unsigned arithmetic that follows in every mode: the two zero tests protect divisors,
// and the last keeps the block count minus the first data block from wrapping to a huge number of
// groups.
void ext2_volume::check_superblock_geometry() const {
    const std::uint64_t blocks = blocks_count_;
    const std::uint32_t blocks_per_group = sb_blocks_per_group(superblock_);
    if (blocks_per_group == 0) refuse("The superblock gives 0 blocks per group");
    if (inodes_per_group_ == 0) refuse("The superblock gives 0 inodes per group");
    if (blocks <= first_data_block_)
        refuse("The superblock gives " + std::to_string(blocks) + " blocks, not more than its first data block " +
               std::to_string(first_data_block_));
}

// A descriptor that fails its checksum makes only its own group unreadable; one
// that checks out (or has none) and places its tables outside the blocks they
// may use refuses the volume, as Linux refuses to mount it.
void ext2_volume::check_descriptors() {
    group_bounds bounds;
    bounds.first_data_block = first_data_block_;
    bounds.blocks_per_group = sb_blocks_per_group(superblock_);
    bounds.blocks_count = blocks_count();
    // Rounded up to whole blocks, with the product taken in 64 bits: 8192 inodes of 256 bytes in
    // 4096-byte blocks need 512 blocks.
    bounds.inode_table_blocks =
        static_cast<std::uint32_t>((std::uint64_t{inodes_per_group_} * inode_size_ + block_size_ - 1) / block_size_);
    bounds.anywhere_in_volume = features_.has_incompat(feature::flex_bg) || features_.has_ro_compat(feature::bigalloc);
    descriptor_faults_.clear();
    for_each_descriptor([&](std::uint32_t g, const std::uint8_t* descriptor) {
        if (checksums_.descriptors != descriptor_checksum::none) {
            const checksum_check check = check_descriptor_checksum(checksums_, g, descriptor);
            if (!check.ok()) {
                // Groups are visited in ascending order, so the list comes out sorted, as the
                // binary search in inode_table_block requires. The early return skips the bounds
                // test, because the fields of a descriptor with a bad checksum mean nothing.
                descriptor_faults_.push_back({g, check});
                return;
            }
        }
        const std::string fault = descriptor_bounds_fault(descriptor, descriptor_size_, g, bounds);
        if (!fault.empty()) refuse("The group descriptors are damaged: " + fault);
    });
}

template <class Visit>
void ext2_volume::for_each_descriptor(Visit&& visit) {
    // One buffer serves all the blocks, so the pointer given to visit is good only during that
    // call. The group number runs on across blocks and stops at the group count, leaving out the
    // unused tail of the last block.
    std::vector<std::uint8_t> buffer;
    std::uint32_t g = 0;
    for (const std::uint64_t b : descriptor_block_numbers_) {
        read_descriptor_block(b, buffer);
        for (std::uint32_t i = 0; i < descriptors_per_block_ && g < groups_count_; ++i, ++g)
            visit(g, buffer.data() + static_cast<std::size_t>(i) * descriptor_size_);
    }
}

// Linux mounts no volume whose root is not a directory with content.
void ext2_volume::check_root() {
    inode_image root{};
    // False here means the device read failed; a bad checksum or damaged extra fields would show
    // up as an exception from the read itself.
    if (!read_inode(root_inode(), root.data())) refuse("Can't read the root directory (inode 2)");
    if (!inode_is_directory(root)) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "%#o", static_cast<unsigned>(inode_mode(root)));
        refuse(std::string("The root inode (2) is not a directory (mode ") + mode + ")");
    }
    // The leading colons pick the free function that reads the inode's file size; the member of
    // the same name gives the size of an inode record.
    if (::inode_size(root) == 0) refuse("The root directory (inode 2) has size 0");
}

void ext2_volume::load_descriptor_blocks() {
    const std::uint64_t blocks = blocks_count_;
    const std::uint64_t blocks_per_group = sb_blocks_per_group(superblock_);
    // In 64 bits: near 2^32 blocks the 32-bit sum would wrap to a handful of groups.
    const std::uint64_t groups = (blocks - first_data_block_ + blocks_per_group - 1) / blocks_per_group;
    // Rounded up: 100 groups at 32 descriptors per block take 4 blocks, the last holding only 4
    // descriptors.
    const std::uint64_t table_blocks = (groups + descriptors_per_block_ - 1) / descriptors_per_block_;
    // The table follows the superblock's own block, which is block 1 of a 1 KiB
    // volume even where bigalloc makes the first data block 0.
    const std::uint32_t superblock_block = capabilities_.features ? superblock_offset / block_size_ : first_data_block_;
    // With 1 KiB blocks the superblock is in block 1 and the table starts at block 2; with 4 KiB
    // blocks it is inside block 0 and the table starts at block 1.
    const std::uint64_t table_start = std::uint64_t{superblock_block} + 1;

    descriptor_placement placement;
    placement.first_data_block = first_data_block_;
    placement.superblock_block = superblock_block;
    placement.blocks_per_group = static_cast<std::uint32_t>(blocks_per_group);
    placement.descriptors_per_block = descriptors_per_block_;
    placement.meta_bg = features_.has_incompat(feature::meta_bg);
    placement.first_meta_bg = sb_first_meta_bg(superblock_);
    placement.sparse_super = features_.has_ro_compat(feature::sparse_super);
    placement.sparse_super2 = features_.has_compat(feature::sparse_super2);
    placement.backup_bgs = {sb_backup_bg(superblock_, 0), sb_backup_bg(superblock_, 1)};
    // With meta_bg only the blocks before s_first_meta_bg follow the superblock.
    const std::uint64_t following =
        placement.meta_bg ? std::min<std::uint64_t>(placement.first_meta_bg, table_blocks) : table_blocks;

    // The table follows the superblock inside the first group; on a damaged
    // superblock this also bounds what mounting reads and keeps.
    if (following + 1 > blocks_per_group)
        refuse("The group descriptor table (" + std::to_string(following) +
               " blocks) does not fit the first group of " + std::to_string(blocks_per_group) + " blocks");
    if (table_start + following > blocks)
        refuse("The group descriptor table (" + std::to_string(following) + " blocks from block " +
               std::to_string(table_start) + ") does not fit the volume's " + std::to_string(blocks) + " blocks");
    groups_count_ = static_cast<std::uint32_t>(groups);

    // Kept as blocks are read: a count the device cannot back allocates no
    // more than the device holds.
    std::vector<std::uint8_t> buffer;
    for (std::uint64_t i = 0; i < table_blocks; ++i) {
        // Under meta_bg the descriptor blocks are spread over the volume, so each location is
        // worked out and tested against the volume's end before it is read.
        const std::uint64_t b = descriptor_block_location(static_cast<std::uint32_t>(i), placement);
        if (b >= blocks)
            refuse("Group descriptor block " + std::to_string(i) + " lies at block " + std::to_string(b) +
                   ", beyond the volume's " + std::to_string(blocks) + " blocks");
        read_descriptor_block(b, buffer);
        descriptor_block_numbers_.push_back(b);
        // Appended in group order, so the index in inode_tables_ is the group number. The size
        // test ends the loop early in a last block that is only partly used.
        for (std::uint32_t d = 0; d < descriptors_per_block_ && inode_tables_.size() < groups_count_; ++d)
            inode_tables_.push_back(inode_table_of(buffer.data() + static_cast<std::size_t>(d) * descriptor_size_));
    }
}

void ext2_volume::read_descriptor_block(std::uint64_t b, std::vector<std::uint8_t>& buffer) {
    buffer.resize(block_size_);
    if (!owner_.read(static_cast<std::int64_t>(b * block_size_), buffer.data(), block_size_))
        refuse("Can't read group descriptor block " + std::to_string(b));
}

// The high half of the table's block number lies in the part of a descriptor beyond its first 32
// bytes, so it is read only from a descriptor of at least 64; from a shorter one it would come out
// of the next group's descriptor.
std::uint64_t ext2_volume::inode_table_of(const std::uint8_t* descriptor) const noexcept {
    if (!capabilities_.wide_block_numbers) return gd_inode_table(descriptor);
    return descriptor_size_ >= wide_group_descriptor_size ? gd_inode_table_wide(descriptor)
                                                          : gd_inode_table(descriptor);
}

// Finds the table block by arithmetic alone, without reading the device. With 2048 inodes per
// group and 16 per block, inode 5000 has index 4999: group 2, index 903 inside it, hence block 56
// of that group's table. Inode numbers start at 1, so 0 has to be refused before the subtraction,
// which would wrap.
block_number ext2_volume::inode_table_block(inode_number number) const {
    const std::uint32_t n = number.value;
    // The journal inode is read to replay the journal.
    const bool reserved_readable = n == 2 || n == 3 || n == 4 || (n != 0 && number == journal_inode());
    if ((!reserved_readable && n < first_inode_) || n == 0 || n > inodes_count())
        refuse("Attempting to read inode " + std::to_string(n) + " (inode count: " + std::to_string(inodes_count()) +
               ")");
    const std::uint32_t group = (n - 1) / inodes_per_group_;
    if (group >= groups_count_)
        refuse("Inode " + std::to_string(n) + " lies in group " + std::to_string(group) + ", beyond the " +
               std::to_string(groups_count_) + " groups of the volume");
    // Finds the first fault at or after this group, so the match still has to be confirmed. The
    // search relies on the list being sorted by group.
    const auto fault = std::lower_bound(descriptor_faults_.begin(), descriptor_faults_.end(), group,
                                        [](const descriptor_fault& f, std::uint32_t g) { return f.group < g; });
    if (fault != descriptor_faults_.end() && fault->group == group)
        refuse("The descriptor of group " + std::to_string(group) + " (in block " +
               std::to_string(descriptor_block_numbers_[group / descriptors_per_block_]) + ")" + fault->check.text() +
               ": inode " + std::to_string(n) + " cannot be read");
    const std::uint32_t block_in_table = ((n - 1) % inodes_per_group_) / inodes_per_block_;
    const std::uint64_t table = inode_tables_[group];
    // Here the sum is made in 32 bits and wraps there; with wide block numbers it is made in 64.
    if (!capabilities_.wide_block_numbers)
        return block_number{std::uint32_t{static_cast<std::uint32_t>(table) + block_in_table}};
    return block_number{table + block_in_table};
}

// Consecutive table blocks fall into different shards, while blocks 16 apart share one: 100 and
// 116 both map to shard 4 and displace each other.
ext2_volume::inode_block_shard& ext2_volume::shard_of(block_number b) noexcept {
    return inode_blocks_[b.value % inode_block_shards];
}

// The caller must hold the shard's lock. A block already in the shard is used whatever the caching
// argument says; that matters only when the device is read.
bool ext2_volume::load_inode_block(inode_block_shard& shard, block_number b, block_caching caching) {
    if (b == shard.number) return true;
    if (!read_block(b, shard.buffer.data(), block_size_, caching)) {
        // The buffer may no longer hold the block it held before.
        shard.number = no_inode_block;
        return false;
    }
    // Set only after a complete read, so a shard never names a block its buffer does not hold.
    shard.number = b;
    return true;
}

// The index inside the group, not the inode number, places the inode in its
// block; the two agree whenever a group fills whole blocks.
const std::uint8_t* ext2_volume::inode_slot(const inode_block_shard& shard, inode_number n) const noexcept {
    // Inode 5000 of the example in inode_table_block has index 903 in its group and so slot 7 of
    // its block, 1792 bytes in with 256-byte records.
    const std::uint32_t slot = ((n.value - 1) % inodes_per_group_) % inodes_per_block_;
    return shard.buffer.data() + static_cast<std::size_t>(slot) * inode_size_;
}

template <class Use>
bool ext2_volume::with_inode_record(inode_number n, block_caching caching, Use&& use) {
    const block_number b = inode_table_block(n);
    // A table block of 0 is reported as unreadable here, before check_block would throw for it.
    if (b.value == 0) return false;
    inode_block_shard& shard = shard_of(b);
    // Held until use returns, since another thread could otherwise load a different block into the
    // same buffer. The callback must copy what it needs and must not read another inode, whose
    // block might map to this same mutex.
    const std::lock_guard lock(shard.mutex);
    if (!load_inode_block(shard, b, caching)) return false;
    const std::uint8_t* record = inode_slot(shard, n);
    // Checked at each request, even when the block was already loaded: loading brings in a whole
    // block, but only the record asked for is verified.
    check_inode_record(n, b, record);
    use(record);
    return true;
}

bool ext2_volume::read_inode(inode_number n, std::uint8_t* destination, inode_extra* extra) {
    return with_inode_record(n, block_caching::on, [&](const std::uint8_t* record) {
        // Decoded first: a damaged record leaves the destination as it was.
        if (extra) *extra = extra_of(n, record);
        if (destination) std::memcpy(destination, record, inode_image_size);
    });
}

bool ext2_volume::read_inode_record(inode_number n, std::vector<std::uint8_t>& record, block_caching caching) {
    // The whole record is copied while the lock is held, because the slot pointer is not valid
    // afterwards.
    return with_inode_record(n, caching, [&](const std::uint8_t* slot) { record.assign(slot, slot + inode_size_); });
}

// Does nothing unless the volume's inodes carry checksums that are being read. Both the inode
// number and the full record length go into the check.
void ext2_volume::check_inode_record(inode_number n, block_number b, const std::uint8_t* record) const {
    if (!checksums_.inodes) return;
    const checksum_check check = check_inode_checksum(checksums_, n.value, record, inode_size_);
    if (!check.ok())
        refuse("Inode " + to_string(n) + " (in block " + to_string(b) + ")" + check.text());
}

inode_extra ext2_volume::extra_of(inode_number n, const std::uint8_t* record) const {
    if (!capabilities_.wide_inodes) return {};
    // A record that ends at or before this field has no extra area, so there is nothing to
    // validate. For longer ones the length is checked before decoding, as it says how far the
    // extra fields reach.
    if (inode_size_ > inode_extra_isize_offset) {
        const std::uint16_t extra_isize = load_le16(record + inode_extra_isize_offset);
        switch (check_extra_isize(extra_isize, inode_size_)) {
            case extra_damage::none: break;
            case extra_damage::misaligned:
                refuse("Inode " + to_string(n) + " has i_extra_isize " + std::to_string(extra_isize) +
                       ", not a multiple of 4");
            case extra_damage::past_the_record:
                refuse("Inode " + to_string(n) + " has i_extra_isize " + std::to_string(extra_isize) +
                       ", past the end of its " + std::to_string(inode_size_) + "-byte record");
        }
    }
    // Directories keep i_size_high for other uses unless the volume has largedir.
    const bool reads_size_high =
        inode_is_regular(record) || (inode_is_directory(record) && features_.has_incompat(feature::largedir));
    return decode_inode_extra(record, inode_size_, reads_size_high);
}

// Valid numbers run from 1 to the block count minus 1; block 0 is refused too, even where the
// volume's first data block is 0.
void ext2_volume::check_block(block_number b) const {
    if (b.value == 0 || b.value >= blocks_count()) refuse_block(b.value, blocks_count());
}

bool ext2_volume::read_block(block_number b, void* buffer, std::uint32_t length, block_caching caching) {
    check_block(b);
    return owner_.read_blocks(b, buffer, length, caching);
}

bool ext2_volume::read_block_run(block_number first, std::uint32_t count, void* buffer) {
    check_block(first);
    if (count == 0) return true;
    // The run is consecutive, so testing both ends covers it. A count of 0 returned above, since
    // subtracting 1 would otherwise give the block before the first.
    check_block(block_number{first.value + count - 1});
    const std::uint64_t length = static_cast<std::uint64_t>(count) * block_size_;
    // The partition takes a 32-bit length, so a longer run returns false without being read: with
    // 4096-byte blocks 1048575 blocks still fit, and one more makes exactly 2^32 bytes.
    if (length > 0xFFFFFFFFu) return false;
    return owner_.read_blocks(first, buffer, static_cast<std::uint32_t>(length), block_caching::off);
}
