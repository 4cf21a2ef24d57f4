// Inline data: the content of a small file or directory kept in the inode
// itself, in i_block and then in the value of its system.data extended
// attribute inside the record. Decoded from the little-endian layout of the
// in-inode attribute area, with the checks that keep it inside the record.
#pragma once
#include <cstdint>

inline constexpr std::uint32_t inline_block_bytes = 60;  // i_block
// An inline directory starts with its parent's inode number; records follow.
inline constexpr std::uint32_t inline_directory_header_size = 4;

enum class inline_damage {
    none,
    entry_past_the_record,  // an attribute entry or its name runs past the record
    value_past_the_record,
    value_in_another_inode,  // system.data kept in an attribute inode
};

// Where the system.data value lies in the record: offset and size in bytes.
// Size 0 when the record has no such attribute (the content is i_block alone).
struct inline_value {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    // The record has a system.data attribute, empty or not: without one Linux
    // does not read the inode as inline data at all.
    bool found = false;
};

// record: the whole on-disk inode of inode_size bytes; extra_isize already
// checked to end inside it.
inline_damage find_inline_value(const std::uint8_t* record, std::uint32_t inode_size, std::uint16_t extra_isize,
                                inline_value& value) noexcept;

const char* inline_damage_text(inline_damage damage) noexcept;
