/*
 * Builds the bytes of a drive layout, from boot-record entries or from a GUID partition table.
 * Both encoders start with empty_layout, which sizes and zeroes the buffer and sets style and
 * count, then fill the header's union and write each entry at the address entry_at gives. Bytes
 * that no store reaches stay zero.
 */
#include "disk/drive_layout_ex.h"

#include <cstring>

#include "base/little_endian.h"

namespace {

std::vector<std::uint8_t> empty_layout(std::uint32_t style, std::size_t count) {
    // Two entries take 48 + 2 * 144 = 336 bytes, with the second starting at byte 192.
    std::vector<std::uint8_t> bytes(win32::layout_ex_header_size + count * win32::layout_ex_entry_size, 0);
    store_le32(bytes.data() + win32::layout_ex_style, style);
    store_le32(bytes.data() + win32::layout_ex_count, static_cast<std::uint32_t>(count));
    return bytes;
}

// The index is not checked, and the pointer goes stale if the vector is resized; the encoders size
// it once beforehand.
std::uint8_t* entry_at(std::vector<std::uint8_t>& bytes, std::size_t i) {
    return bytes.data() + win32::layout_ex_header_size + i * win32::layout_ex_entry_size;
}

}  // namespace

std::vector<std::uint8_t> encode_drive_layout_ex(const std::vector<layout_entry>& entries, std::uint32_t signature) {
    std::vector<std::uint8_t> bytes = empty_layout(win32::partition_style_mbr, entries.size());
    store_le32(bytes.data() + win32::layout_ex_mbr_signature, signature);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* p = entry_at(bytes, i);
        const layout_entry& e = entries[i];
        store_le32(p + win32::layout_ex_entry_style, win32::partition_style_mbr);
        store_le64(p + win32::layout_ex_entry_starting_offset, static_cast<std::uint64_t>(e.starting_offset));
        store_le64(p + win32::layout_ex_entry_length, static_cast<std::uint64_t>(e.length));
        store_le32(p + win32::layout_ex_entry_number, e.number);
        p[win32::layout_ex_mbr_type] = e.type;
        // Type 0 marks an empty slot, which is kept in the list but not flagged as recognized.
        p[win32::layout_ex_mbr_recognized] = e.type != 0 ? 1 : 0;
        store_le32(p + win32::layout_ex_mbr_hidden_sectors,
                   static_cast<std::uint32_t>(e.starting_offset / gpt_sector_size));
    }
    return bytes;
}

std::vector<std::uint8_t> encode_drive_layout_ex(const gpt_layout& table) {
    std::vector<std::uint8_t> bytes = empty_layout(win32::partition_style_gpt, table.partitions.size());
    const gpt_header& h = table.header;
    // A table's sector numbers count its own sectors, so sector 256 of a 4096-byte table lies at
    // byte 1048576, not 131072.
    const std::uint64_t sector = table.sector_size;
    std::memcpy(bytes.data() + win32::layout_ex_gpt_disk_id, h.disk_id.data(), h.disk_id.size());
    store_le64(bytes.data() + win32::layout_ex_gpt_usable_offset, h.first_usable_lba * sector);
    store_le64(bytes.data() + win32::layout_ex_gpt_usable_length,
               (h.last_usable_lba - h.first_usable_lba + 1) * sector);
    store_le32(bytes.data() + win32::layout_ex_gpt_max_count, h.entry_count);
    for (std::size_t i = 0; i < table.partitions.size(); ++i) {
        std::uint8_t* p = entry_at(bytes, i);
        const gpt_partition& part = table.partitions[i];
        const gpt_entry& e = part.entry;
        store_le32(p + win32::layout_ex_entry_style, win32::partition_style_gpt);
        store_le64(p + win32::layout_ex_entry_starting_offset, e.first_lba * sector);
        // The last sector belongs to the partition, hence the + 1: sectors 2048 to 4095 are 2048
        // sectors, or 1 MiB at 512 bytes each.
        store_le64(p + win32::layout_ex_entry_length, (e.last_lba - e.first_lba + 1) * sector);
        // The number comes from the table rather than from i, since refused entries leave gaps in
        // the numbering.
        store_le32(p + win32::layout_ex_entry_number, part.number);
        std::memcpy(p + win32::layout_ex_gpt_type, e.type.data(), e.type.size());
        std::memcpy(p + win32::layout_ex_gpt_id, e.id.data(), e.id.size());
        store_le64(p + win32::layout_ex_gpt_attributes, e.attributes);
        // Each unit is stored low byte first; 36 units fill bytes 72 to 143, exactly the end of
        // the entry.
        for (std::uint32_t k = 0; k < gpt_name_units; ++k) {
            p[win32::layout_ex_gpt_name + 2 * k] = static_cast<std::uint8_t>(e.name[k]);
            p[win32::layout_ex_gpt_name + 2 * k + 1] = static_cast<std::uint8_t>(e.name[k] >> 8);
        }
    }
    return bytes;
}
