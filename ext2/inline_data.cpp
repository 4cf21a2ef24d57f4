/*
 * Finds the system.data attribute in the attribute area of an on-disk inode, which starts right
 * after the extra fields. The walk goes from entry to entry, checks each against the record's end
 * before reading it, and stops at a zero word, at the record's end or at the first system.data
 * entry. A record without the attribute is not damage: it returns none with found still false.
 */
#include "ext2/inline_data.h"

#include <cstring>

#include "base/little_endian.h"
#include "ext2/inode_extra.h"

namespace {

constexpr std::uint32_t attribute_area_magic = 0xEA020000;
constexpr std::uint32_t entry_header_size = 16;
constexpr std::uint8_t system_name_index = 7;
constexpr char data_name[] = "data";
constexpr std::uint32_t data_name_length = 4;

// Entries are padded to a multiple of 4: a 4-byte name takes 16 + 4 = 20 bytes, a 5-byte name 21,
// rounded up to 24.
std::uint32_t entry_size(std::uint8_t name_length) noexcept { return (entry_header_size + name_length + 3u) & ~3u; }

}  // namespace

inline_damage find_inline_value(const std::uint8_t* record, std::uint32_t inode_size, std::uint16_t extra_isize,
                                inline_value& value) noexcept {
    // Cleared first, so that each early return leaves found false.
    value = {};
    const std::uint32_t area = inode_extra_isize_offset + extra_isize;
    // With an extra_isize of 32 the magic is looked for at 128 + 32 = 160 and the first entry at
    // 164. The room check must come first, as it keeps the load inside the record.
    if (area + 4 > inode_size || load_le32(record + area) != attribute_area_magic) return inline_damage::none;
    // Value offsets count from the first entry, right after the magic.
    const std::uint32_t first_entry = area + 4;
    std::uint32_t at = first_entry;
    // Each entry is at least 16 bytes, so the walk ends within the record.
    while (at + 4 <= inode_size && load_le32(record + at) != 0) {
        // The loop condition only proved that 4 bytes are there; the header needs 16.
        if (at + entry_header_size > inode_size) return inline_damage::entry_past_the_record;
        const std::uint8_t name_length = record[at];
        const std::uint8_t name_index = record[at + 1];
        if (at + entry_header_size + name_length > inode_size) return inline_damage::entry_past_the_record;
        const bool is_data = name_index == system_name_index && name_length == data_name_length &&
                             std::memcmp(record + at + entry_header_size, data_name, data_name_length) == 0;
        if (is_data) {
            const std::uint32_t offset = load_le16(record + at + 2);
            const std::uint32_t inode = load_le32(record + at + 4);
            const std::uint32_t size = load_le32(record + at + 8);
            if (inode != 0) return inline_damage::value_in_another_inode;
            // Summed in 64 bits, because a size near 2^32 from the disk would wrap a 32-bit sum
            // and pass.
            if (std::uint64_t{first_entry} + offset + size > inode_size) return inline_damage::value_past_the_record;
            value.offset = first_entry + offset;
            value.size = size;
            value.found = true;
            return inline_damage::none;
        }
        // The padding may carry this past the record's end; the loop condition then ends the walk.
        at += entry_size(name_length);
    }
    return inline_damage::none;
}

const char* inline_damage_text(inline_damage damage) noexcept {
    switch (damage) {
        case inline_damage::none: return "no damage";
        case inline_damage::entry_past_the_record: return "an attribute entry runs past the inode";
        case inline_damage::value_past_the_record: return "the system.data value runs past the inode";
        case inline_damage::value_in_another_inode: return "the system.data value is kept in another inode";
    }
    // Reached only for a value that is none of the enumerators.
    return "unknown damage";
}
