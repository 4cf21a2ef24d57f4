/*
 * Decodes extent tree nodes from raw little-endian bytes and decides whether a node may be used.
 * check_extent_node bounds the entry count by the node size first, then passes the entries to the
 * leaf or index check, which stops at the first fault. The decoders check no bounds themselves, so
 * a node has to pass check_extent_node before its entries are followed. No state is kept between
 * calls.
 */
#include "ext2/extent_node.h"

#include "base/little_endian.h"

namespace {

const std::uint8_t* entry_at(const std::uint8_t* node, std::uint32_t i) noexcept {
    return node + extent_header_size + static_cast<std::size_t>(i) * extent_entry_size;
}

// Comparing count with the room left avoids a sum that could wrap, and first < blocks_count has to
// be tested before the subtraction. With 1000 blocks, first 990 allows a count of 10 but not 11.
bool inside_volume(std::uint64_t first, std::uint64_t count, const extent_node_bounds& bounds) noexcept {
    return first >= bounds.first_valid_block && first < bounds.blocks_count && count <= bounds.blocks_count - first;
}

extent_damage check_index_entries(const std::uint8_t* node, std::uint16_t entries,
                                  const extent_node_bounds& bounds) noexcept {
    for (std::uint32_t i = 0; i < entries; ++i) {
        const extent_index index = decode_extent_index(node, i);
        if (i > 0 && index.first_logical <= decode_extent_index(node, i - 1).first_logical)
            return extent_damage::out_of_order;
        if (!inside_volume(index.child, 1, bounds)) return extent_damage::outside_volume;
    }
    return extent_damage::none;
}

extent_damage check_leaf_entries(const std::uint8_t* node, std::uint16_t entries,
                                 const extent_node_bounds& bounds) noexcept {
    std::uint64_t previous_end = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const extent_leaf leaf = decode_extent_leaf(node, i);
        if (leaf.length == 0) return extent_damage::empty_extent;
        // Summed in 64 bits, since a 32-bit sum could wrap to a small end and pass.
        const std::uint64_t end = std::uint64_t{leaf.first_logical} + leaf.length;
        if (end > 0xFFFFFFFFu) return extent_damage::past_logical_range;
        // Extents may touch or leave a hole but not overlap: after one covering 0 to 7, a start of
        // 8 or 20 passes and 7 fails.
        if (i > 0 && leaf.first_logical < previous_end) return extent_damage::out_of_order;
        if (!inside_volume(leaf.start, leaf.length, bounds)) return extent_damage::outside_volume;
        previous_end = end;
    }
    return extent_damage::none;
}

}  // namespace

extent_header decode_extent_header(const std::uint8_t* node) noexcept {
    extent_header header;
    header.magic = load_le16(node);
    header.entries = load_le16(node + 2);
    header.max = load_le16(node + 4);
    header.depth = load_le16(node + 6);
    return header;
}

extent_index decode_extent_index(const std::uint8_t* node, std::uint32_t i) noexcept {
    const std::uint8_t* p = entry_at(node, i);
    extent_index index;
    index.first_logical = load_le32(p);
    // The low 32 bits come before the high 16 here; a leaf stores them the other way round.
    index.child = load_le32(p + 4) | std::uint64_t{load_le16(p + 8)} << 32;
    return index;
}

extent_leaf decode_extent_leaf(const std::uint8_t* node, std::uint32_t i) noexcept {
    const std::uint8_t* p = entry_at(node, i);
    extent_leaf leaf;
    leaf.first_logical = load_le32(p);
    const std::uint16_t length = load_le16(p + 4);
    // A stored 32768 is still an initialised extent; 32769 is an uninitialised one of 1 block, so
    // only a stored 0 gives length 0.
    leaf.uninitialized = length > max_initialized_extent_length;
    leaf.length = leaf.uninitialized ? length - max_initialized_extent_length : length;
    leaf.start = std::uint64_t{load_le16(p + 6)} << 32 | load_le32(p + 8);
    return leaf;
}

extent_damage check_extent_node(const std::uint8_t* node, const extent_node_bounds& bounds) noexcept {
    const extent_header header = decode_extent_header(node);
    if (header.magic != extent_magic) return extent_damage::bad_magic;
    // A 60-byte root holds (60 - 12) / 12 = 4 entries. A node_size below 12 would wrap the
    // subtraction.
    const std::uint32_t capacity = (bounds.node_size - extent_header_size) / extent_entry_size;
    if (header.max > capacity) return extent_damage::max_beyond_node;
    if (header.entries > header.max) return extent_damage::entries_beyond_max;
    // The root may have any depth from 0 to 5; a lower node must have exactly the depth expected
    // of it.
    if (bounds.expected_depth < 0 ? header.depth > max_extent_depth : header.depth != bounds.expected_depth)
        return bounds.expected_depth < 0 ? extent_damage::too_deep : extent_damage::wrong_depth;
    return header.depth == 0 ? check_leaf_entries(node, header.entries, bounds)
                             : check_index_entries(node, header.entries, bounds);
}

// The 5 in the too_deep text is written out and has to follow max_extent_depth.
const char* extent_damage_text(extent_damage damage) noexcept {
    switch (damage) {
        case extent_damage::none: return "no damage";
        case extent_damage::bad_magic: return "the node header has no extent magic";
        case extent_damage::max_beyond_node: return "eh_max is more than the node holds";
        case extent_damage::entries_beyond_max: return "eh_entries is more than eh_max";
        case extent_damage::too_deep: return "the tree is deeper than 5 levels";
        case extent_damage::wrong_depth: return "the node's depth is not one below its parent's";
        case extent_damage::empty_extent: return "an extent of 0 blocks";
        case extent_damage::out_of_order: return "the entries are not in ascending order";
        case extent_damage::past_logical_range: return "an extent reaches beyond logical block 4294967295";
        case extent_damage::outside_volume: return "an entry names a block outside the volume";
    }
    return "unknown damage";
}
