/*
 * Turns a logical block of one inode into its physical block by walking the inode's pointers and
 * up to three levels of index blocks, kept in six buffers between calls. Assign must run first,
 * since it copies the inode's pointers and forgets what the buffers held. A lookup first tries the
 * index block that the last one ended in, and otherwise works out the path and loads the levels
 * that differ. Hole scanning shares these buffers but tests pointers from the top down, so that a
 * zero one skips its whole range.
 */
#include "ext2/block_map.h"

#include <algorithm>
#include <bit>
#include <string>

#include "base/ext2fs_error.h"
#include "ext2/ext2_volume.h"
#include "base/little_endian.h"

namespace {

// Division and remainder by p; the shift when p is a power of two, as every
// block size makes it, since this runs once for each block read.
struct divisor {
    std::uint64_t value;
    int shift;  // -1 when value is not a power of two
    explicit divisor(std::uint64_t v) : value(v), shift(std::has_single_bit(v) ? std::countr_zero(v) : -1) {}
    std::uint64_t quotient(std::uint64_t x) const noexcept { return shift >= 0 ? x >> shift : x / value; }
    std::uint64_t remainder(std::uint64_t x) const noexcept { return shift >= 0 ? x & (value - 1) : x % value; }
};

}  // namespace

// Each level's size is taken off in turn, so l is always relative to the level being tested. With
// 256 pointers, block 1000 becomes 988, then 732, which is under 65536: double index, entries 732
// / 256 = 2 and 732 % 256 = 220.
block_path block_path_of(std::uint32_t logical, std::uint32_t pointers_per_block) noexcept {
    const std::uint64_t p = pointers_per_block;
    const divisor by_p(p);
    std::uint64_t l = logical;
    block_path path;
    if (l < 12) {
        path.level = block_level::direct;
        path.entries[0] = static_cast<std::uint32_t>(l);
        return path;
    }
    l -= 12;
    if (l < p) {
        path.level = block_level::single;
        path.entries[0] = static_cast<std::uint32_t>(l);
        return path;
    }
    l -= p;
    if (l < p * p) {
        path.level = block_level::double_index;
        path.entries[0] = static_cast<std::uint32_t>(by_p.quotient(l));
        path.entries[1] = static_cast<std::uint32_t>(by_p.remainder(l));
        return path;
    }
    l -= p * p;
    // The arithmetic is 64-bit because p * p * p passes 32 bits for large blocks: 16384 pointers
    // cubed is 2^42.
    if (l < p * p * p) {
        // k numbers the last-level index block within the triple tree. With 256 pointers, block
        // 70000 leaves l = 4196, so k = 16, and the entries are 0, 16 and 100.
        const std::uint64_t k = by_p.quotient(l);
        path.level = block_level::triple;
        path.entries[0] = static_cast<std::uint32_t>(by_p.quotient(k));
        path.entries[1] = static_cast<std::uint32_t>(by_p.remainder(k));
        path.entries[2] = static_cast<std::uint32_t>(by_p.remainder(l));
        return path;
    }
    path.level = block_level::beyond;
    return path;
}

block_map::block_map(ext2_volume& volume) : volume_(volume), pointers_per_block_(volume.block_size() / 4) {}

void block_map::assign(const inode_image& inode) {
    for (int i = 0; i < inode_block_count; ++i) i_block_[i] = inode_block(inode, i);
    for (index_buffer* buffer :
         {&single_, &double_level1_, &double_level2_, &triple_level1_, &triple_level2_, &triple_level3_})
        buffer->loaded = false;
    // The level 2 and 3 buffers are judged by these indexes, not by their loaded flags, so without
    // the reset a lookup could answer from the previous inode's blocks.
    double_level2_index_ = -1;
    triple_level2_index_ = -1;
    triple_level3_index_ = -1;
    // last_entries_ still points into a buffer of the previous inode; a zero count keeps it from
    // being used.
    last_count_ = 0;
}

void block_map::load(index_buffer& buffer, std::uint32_t block) {
    // Cleared first, so that a read that throws leaves the buffer marked as not loaded.
    buffer.loaded = false;
    buffer.bytes.resize(volume_.block_size());
    // The zeros pass downwards: an entry taken from this buffer is 0, so the next level loads as
    // zeros too and the lookup ends in 0 without any read.
    if (block == 0) {
        // No index block: every block it would name is a hole.
        std::fill(buffer.bytes.begin(), buffer.bytes.end(), std::uint8_t{0});
    } else if (!volume_.read_block(block_number{block}, buffer.bytes.data(), volume_.block_size(), block_caching::on)) {
        throw ext2fs::ext2fs_error("Can't read index block " + std::to_string(block));
    }
    buffer.loaded = true;
}

std::uint32_t block_map::entry(const index_buffer& buffer, std::uint32_t i) const noexcept {
    return load_le32(buffer.bytes.data() + static_cast<std::size_t>(i) * 4);
}

// Sequential reading asks for the neighbours of the last block, which lie in
// the same index block 255 times out of 256 with 1 KiB blocks.
block_number block_map::map_block(std::uint32_t logical) {
    // Unsigned on purpose: with last_first_ 268, block 100 wraps to 4294967128 and fails the same
    // test that rejects a block past the end.
    const std::uint32_t i = logical - last_first_;
    if (i < last_count_) return block_number{load_le32(last_entries_ + static_cast<std::size_t>(i) * 4)};
    return block_number{look_up(logical)};
}

std::uint32_t block_map::contiguous_after(std::uint32_t logical, block_number physical,
                                          std::uint32_t limit) const noexcept {
    const std::uint32_t i = logical - last_first_;
    // A direct block gets 0 here, because its lookup remembers no index block.
    if (i >= last_count_) return 0;
    // Stops at the last entry of the index block: at entry 250 of 256 with a limit of 8, just 5
    // more are compared.
    const std::uint32_t end = i + std::min(limit, last_count_ - 1 - i);
    std::uint32_t n = 0;
    // With physical 500 and next entries 501, 502 and 600, the run is 2.
    for (std::uint32_t j = i + 1; j <= end; ++j, ++n)
        if (load_le32(last_entries_ + static_cast<std::size_t>(j) * 4) != physical.value + n + 1) break;
    return n;
}

// Notes the last-level buffer for map_block and contiguous_after. Block 1000 at entry 220 gives a
// first block of 780. The pointer holds until that buffer is loaded again, which is why look_up
// zeroes the count before it loads anything.
void block_map::remember(const index_buffer& buffer, std::uint32_t logical, std::uint32_t i) noexcept {
    last_entries_ = buffer.bytes.data();
    last_first_ = logical - i;
    last_count_ = pointers_per_block_;
}

std::uint32_t block_map::look_up(std::uint32_t logical) {
    // A load below may throw and leave a buffer half changed.
    last_count_ = 0;
    const block_path path = block_path_of(logical, pointers_per_block_);
    const std::uint32_t p = pointers_per_block_;
    switch (path.level) {
        case block_level::direct: return i_block_[path.entries[0]];
        case block_level::single:
            if (!single_.loaded) load(single_, i_block_[single_index_slot]);
            remember(single_, logical, path.entries[0]);
            return entry(single_, path.entries[0]);
        case block_level::double_index: {
            if (!double_level1_.loaded) load(double_level1_, i_block_[double_index_slot]);
            const std::int64_t i = path.entries[0];
            if (i != double_level2_index_) {
                // Set to -1 until the load succeeds: after a throw, the old index would pass off
                // half-changed bytes as that block's entries.
                double_level2_index_ = -1;
                load(double_level2_, entry(double_level1_, path.entries[0]));
                double_level2_index_ = i;
            }
            remember(double_level2_, logical, path.entries[1]);
            return entry(double_level2_, path.entries[1]);
        }
        case block_level::triple: {
            if (!triple_level1_.loaded) load(triple_level1_, i_block_[triple_index_slot]);
            const std::int64_t i = path.entries[0];
            if (i != triple_level2_index_) {
                triple_level2_index_ = -1;
                triple_level3_index_ = -1;
                load(triple_level2_, entry(triple_level1_, path.entries[0]));
                triple_level2_index_ = i;
            }
            // Counted over the whole triple tree, so it changes whenever level 2 does.
            const std::int64_t k = static_cast<std::int64_t>(path.entries[0]) * p + path.entries[1];
            // With 256 pointers, entries 2 and 5 give k = 517, so entry 5 under another level 2
            // block isn't taken for the same one.
            if (k != triple_level3_index_) {
                triple_level3_index_ = -1;
                load(triple_level3_, entry(triple_level2_, path.entries[1]));
                triple_level3_index_ = k;
            }
            remember(triple_level3_, logical, path.entries[2]);
            return entry(triple_level3_, path.entries[2]);
        }
        case block_level::beyond: break;
    }
    throw ext2fs::ext2fs_error("Logical block " + std::to_string(logical) + " lies beyond the triple index");
}

// Loads no more than the levels above the last. Those buffers are never the remembered one, so
// last_entries_ stays valid across this call.
std::uint64_t block_map::zero_span(std::uint32_t logical) {
    const block_path path = block_path_of(logical, pointers_per_block_);
    const std::uint64_t p = pointers_per_block_;
    const auto& e = path.entries;
    switch (path.level) {
        case block_level::direct: return 0;
        case block_level::single:
            // The span runs from logical to the end of the range. With 256 pointers, block 100 is
            // entry 88, so 168 blocks are skipped, up to 268, where the double index begins.
            return i_block_[single_index_slot] == 0 ? p - e[0] : 0;
        case block_level::double_index:
            if (i_block_[double_index_slot] == 0) return p * p - (e[0] * p + e[1]);
            if (!double_level1_.loaded) load(double_level1_, i_block_[double_index_slot]);
            return entry(double_level1_, e[0]) == 0 ? p - e[1] : 0;
        case block_level::triple: {
            if (i_block_[triple_index_slot] == 0) return p * p * p - ((e[0] * p + e[1]) * p + e[2]);
            if (!triple_level1_.loaded) load(triple_level1_, i_block_[triple_index_slot]);
            const std::uint32_t level2 = entry(triple_level1_, e[0]);
            if (level2 == 0) return p * p - (e[1] * p + e[2]);
            // Keeps the same index bookkeeping as look_up, so the map_block call that follows in
            // hole_end finds this level already loaded.
            if (e[0] != triple_level2_index_) {
                triple_level2_index_ = -1;
                triple_level3_index_ = -1;
                load(triple_level2_, level2);
                triple_level2_index_ = e[0];
            }
            return entry(triple_level2_, e[1]) == 0 ? p - e[2] : 0;
        }
        case block_level::beyond: break;
    }
    return 0;
}

std::uint64_t block_map::hole_end(std::uint32_t logical, std::uint64_t limit) {
    std::uint64_t l = logical;
    // l is 64-bit because a span can carry it past the last 32-bit block number; the second test
    // ends the scan there before the cast could wrap.
    while (l < limit && l <= 0xFFFFFFFFu) {
        const auto at = static_cast<std::uint32_t>(l);
        const std::uint64_t span = zero_span(at);
        if (span > 0) {
            l += span;
            continue;
        }
        // A span of 0 says only that the pointers above are set, or that the block is direct, so
        // the entry itself is still looked up. A block beyond the triple index also gets here, and
        // map_block throws for it.
        if (map_block(at).value != 0) return l;
        ++l;
    }
    // A skipped span may end past limit.
    return std::min(l, limit);
}
