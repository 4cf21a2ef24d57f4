/*
 * Maps an inode's logical blocks to volume blocks through its extent tree, from the root stored in
 * the inode down to a leaf. The last answer is kept in run_ as a whole mapped run or hole, so
 * lookups inside it need no walk, and path_ keeps one loaded node per level below the root. A node
 * is checked before its entries are used: the root in the constructor, the others when node_below
 * loads them. Lookups change both caches without a lock, so threads must not share a map.
 */
#include "ext2/extent_map.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/ext2fs_error.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "ext2/metadata_checksum.h"

namespace {

// One past the last 32-bit logical block, hence held in 64 bits.
constexpr std::uint64_t logical_limit = std::uint64_t{1} << 32;

// The last of count entries whose first logical block is at or below logical,
// or count when there is none. Entries are ascending (checked).
template <typename Decode>
std::uint32_t last_at_or_below(std::uint32_t count, std::uint32_t logical, Decode first_of) {
    // For entries starting at 0, 10 and 20 and logical block 15, low ends at 2 and the answer is
    // entry 1.
    std::uint32_t low = 0;
    std::uint32_t high = count;  // answer in [low - 1, high)
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (first_of(middle) <= logical)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? count : low - 1;
}

}  // namespace

// The root is copied, so the caller's inode image need not outlive this call. It must pass its
// check before its depth is used to size path_: depth 2 gives two slots.
extent_map::extent_map(ext2_volume& volume, inode_number n, const inode_image& inode)
    : volume_(volume), inode_(n), checksummed_(volume.checksums().metadata) {
    if (checksummed_) checksum_seed_ = inode_checksum_seed(volume.checksums(), n.value, inode_generation(inode.data()));
    std::memcpy(root_.data(), inode.data() + inode_field::block, extent_root_size);
    extent_node_bounds bounds;
    bounds.node_size = extent_root_size;
    // Leaves out the first data block and anything before it: a first data block of 0 allows
    // blocks from 1, and 1 allows them from 2.
    bounds.first_valid_block = std::uint64_t{volume.first_data_block()} + 1;
    bounds.blocks_count = volume.blocks_count();
    const extent_damage damage = check_extent_node(root_.data(), bounds);
    if (damage != extent_damage::none) damaged(0, damage);
    path_.resize(decode_extent_header(root_.data()).depth);
}

// After look_up, run_ covers logical. For a run from 100 that starts at volume block 5000, logical
// 103 gives 5003; block 0 means that the block reads as zeros.
block_number extent_map::map_block(std::uint32_t logical) {
    if (logical < run_.first || logical >= run_.end) look_up(logical);
    if (run_.zeros) return block_number{0};
    return block_number{run_.physical + (logical - run_.first)};
}

// Moves run by run, so a gap and an uninitialised extent next to it count as one hole. Returns
// logical itself if that block is mapped. Runs of zeros over 10 to 29 and 30 to 59 with limit 50
// give 50.
std::uint64_t extent_map::hole_end(std::uint32_t logical, std::uint64_t limit) {
    std::uint64_t l = logical;
    while (l < limit && l < logical_limit) {
        map_block(static_cast<std::uint32_t>(l));
        if (!run_.zeros) return l;
        l = run_.end;
    }
    return std::min(l, limit);
}

// Walks down from the root to the leaf that covers logical and remembers the
// run it falls in: an extent, or the gap around it that no extent maps.
void extent_map::look_up(std::uint32_t logical) {
    const std::uint8_t* node = root_.data();
    std::uint64_t lower = 0;
    std::uint64_t upper = logical_limit;
    for (std::uint32_t level = 0;; ++level) {
        const extent_header header = decode_extent_header(node);
        if (header.depth == 0) {
            const std::uint32_t i = last_at_or_below(
                header.entries, logical, [&](std::uint32_t k) { return decode_extent_leaf(node, k).first_logical; });
            known_run run;
            if (i < header.entries) {
                const extent_leaf leaf = decode_extent_leaf(node, i);
                // In 64 bits, as an extent near the top of the range can end at or past 2^32.
                const std::uint64_t end = std::uint64_t{leaf.first_logical} + leaf.length;
                if (logical < end) {
                    run_ = {leaf.first_logical, end, leaf.start, leaf.uninitialized};
                    return;
                }
                lower = std::max(lower, end);
            }
            // No entry at or below logical means that the gap ends where entry 0 starts. With
            // extents over 0 to 9 and 20 to 29, block 15 lies in the gap from 10 up to 20.
            const std::uint32_t next = i < header.entries ? i + 1 : 0;
            if (next < header.entries)
                upper = std::min<std::uint64_t>(upper, decode_extent_leaf(node, next).first_logical);
            run = {lower, upper, 0, true};
            // A damaged tree can give bounds that leave logical outside; then
            // only this block is known to be a hole.
            if (logical < run.first || logical >= run.end) run = {logical, std::uint64_t{logical} + 1, 0, true};
            run_ = run;
            return;
        }
        const std::uint32_t i = last_at_or_below(
            header.entries, logical, [&](std::uint32_t k) { return decode_extent_index(node, k).first_logical; });
        if (i == header.entries) {
            // Before the first index entry (or none at all): nothing maps it.
            const std::uint64_t end = header.entries > 0 ? decode_extent_index(node, 0).first_logical : upper;
            // At least one block long even if damaged bounds end at or before logical, so that
            // hole_end keeps moving forward.
            run_ = {logical, std::max<std::uint64_t>(std::min(end, upper), std::uint64_t{logical} + 1), 0, true};
            return;
        }
        const extent_index index = decode_extent_index(node, i);
        lower = std::max<std::uint64_t>(lower, index.first_logical);
        if (i + 1 < header.entries)
            upper = std::min<std::uint64_t>(upper, decode_extent_index(node, i + 1).first_logical);
        // Asking for a depth one less at each step makes the walk end and keeps level within
        // path_.
        node = node_below(level, index.child, header.depth - 1);
    }
}

const std::uint8_t* extent_map::node_below(std::uint32_t level, std::uint64_t block, int depth) {
    loaded_node& loaded = path_.at(level);
    if (loaded.block == block) return loaded.bytes.data();
    // Cleared before the buffer is overwritten and set again after the last check, so a throw in
    // between cannot leave bad bytes filed under a block number.
    loaded.block = 0;
    loaded.bytes.resize(volume_.block_size());
    if (!volume_.read_block(block_number{block}, loaded.bytes.data(), volume_.block_size(), block_caching::on))
        throw ext2fs::ext2fs_error("Can't read extent block " + std::to_string(block) + " of inode " +
                                   to_string(inode_));
    if (checksummed_) {
        const checksum_check check =
            check_extent_node_checksum(checksum_seed_, loaded.bytes.data(), volume_.block_size());
        if (!check.ok())
            throw ext2fs::ext2fs_error("Extent block " + std::to_string(block) + " of inode " + to_string(inode_) +
                                       check.text());
    }
    extent_node_bounds bounds;
    bounds.node_size = volume_.block_size();
    bounds.expected_depth = depth;
    bounds.first_valid_block = std::uint64_t{volume_.first_data_block()} + 1;
    bounds.blocks_count = volume_.blocks_count();
    const extent_damage damage = check_extent_node(loaded.bytes.data(), bounds);
    if (damage != extent_damage::none) damaged(block, damage);
    loaded.block = block;
    return loaded.bytes.data();
}

// Block 0 stands for the root, which has no block of its own.
void extent_map::damaged(std::uint64_t block, extent_damage damage) const {
    const std::string where = block == 0 ? "in the inode" : "in block " + std::to_string(block);
    throw ext2fs::ext2fs_error("Damaged extent tree of inode " + to_string(inode_) + " " + where + ": " +
                               extent_damage_text(damage));
}
