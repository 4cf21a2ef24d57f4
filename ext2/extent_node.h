// The on-disk extent tree: node headers, index and leaf entries decoded from
// their little-endian offsets, and the checks that keep a lookup inside the
// node, the tree's depth and the volume.
#pragma once
#include <cstdint>

inline constexpr std::uint16_t extent_magic = 0xF30A;
inline constexpr std::uint32_t extent_header_size = 12;
inline constexpr std::uint32_t extent_entry_size = 12;
inline constexpr std::uint32_t extent_root_size = 60;  // the inode's i_block
inline constexpr std::uint16_t max_extent_depth = 5;
// A leaf's ee_len above this marks an uninitialised extent of ee_len minus this.
inline constexpr std::uint32_t max_initialized_extent_length = 32768;

struct extent_header {
    std::uint16_t magic = 0;
    std::uint16_t entries = 0;
    std::uint16_t max = 0;
    std::uint16_t depth = 0;
};

struct extent_index {
    std::uint32_t first_logical = 0;
    std::uint64_t child = 0;  // 48-bit block number of the node below
};

struct extent_leaf {
    std::uint32_t first_logical = 0;
    std::uint32_t length = 0;
    std::uint64_t start = 0;  // 48-bit block number of the first block
    bool uninitialized = false;
};

// p points at the node's header; entries follow it.
extent_header decode_extent_header(const std::uint8_t* node) noexcept;
extent_index decode_extent_index(const std::uint8_t* node, std::uint32_t i) noexcept;
extent_leaf decode_extent_leaf(const std::uint8_t* node, std::uint32_t i) noexcept;

enum class extent_damage {
    none,
    bad_magic,
    max_beyond_node,  // eh_max more than the node can hold
    entries_beyond_max,
    too_deep,     // the root deeper than any tree the format allows
    wrong_depth,  // a node below another that is not one level lower
    empty_extent,
    out_of_order,        // entries not ascending, or extents overlapping
    past_logical_range,  // an extent reaching beyond logical block 2^32 - 1
    outside_volume,      // a block outside [first data block + 1, blocks count)
};

struct extent_node_bounds {
    std::uint32_t node_size = 0;  // bytes: 60 for the root, one block below it
    int expected_depth = -1;      // -1 for the root, whose own depth decides
    std::uint64_t first_valid_block = 1;
    std::uint64_t blocks_count = 0;
};

// Checks the header and every entry of a node before any of it is used.
extent_damage check_extent_node(const std::uint8_t* node, const extent_node_bounds& bounds) noexcept;

// The fault in words, for the error texts.
const char* extent_damage_text(extent_damage damage) noexcept;
