/*
 * Reads the partition tables of a disk image and encodes them as a drive layout answer.
 * read_image_layout takes the four slots of the boot record in sector 0, then follows the extended
 * chain from the first extended slot, adding four entries for each record. encode_drive_layout
 * writes such entries out as bytes. Positions in the tables are in 512-byte sectors; those in
 * layout_entry are in bytes.
 */
#include "disk/mbr_layout.h"

#include <set>

#include "disk/device_api.h"
#include "base/little_endian.h"

namespace {

constexpr std::uint32_t sector = 512;
constexpr std::uint32_t table_offset = 446;
constexpr std::uint32_t table_entry_size = 16;
constexpr std::uint8_t gpt_protective = 0xEE;

bool is_extended(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// One boot record, signature checked; false when it cannot be read whole.
bool read_boot_record(host_file& image, std::uint64_t lba, std::uint8_t (&record)[sector]) {
    std::uint32_t got = 0;
    // A larger lba would wrap around when multiplied by the sector size and read some other place.
    if (lba > (~std::uint64_t{0}) / sector) return false;
    if (!image.read_at(lba * sector, record, sector, &got) || got != sector) return false;
    return record[510] == 0x55 && record[511] == 0xAA;
}

struct table_slot {
    std::uint8_t type;
    std::uint32_t start;
    std::uint32_t count;
};

// i must be 0 to 3: slot 3 starts at 446 + 3 * 16 = 494 and ends right before the signature at
// 510.
table_slot slot_at(const std::uint8_t (&record)[sector], int i) {
    const std::uint8_t* p = record + table_offset + i * table_entry_size;
    return {p[4], load_le32(p + 8), load_le32(p + 12)};
}

}  // namespace

std::vector<layout_entry> read_image_layout(host_file& image) {
    std::vector<layout_entry> entries;
    std::uint8_t record[sector];
    if (!read_boot_record(image, 0, record)) {
        entries.push_back({0x83, 1, 0, static_cast<std::int64_t>(image.size())});
        return entries;
    }

    std::uint32_t next_number = 1;
    auto add = [&](const table_slot& slot, std::uint64_t base_lba) {
        layout_entry entry;
        entry.type = slot.type;
        if (slot.type != 0) {
            entry.starting_offset = static_cast<std::int64_t>((base_lba + slot.start) * sector);
            entry.length = static_cast<std::int64_t>(std::uint64_t{slot.count} * sector);
            // Numbers run on across the tables, skipping empty slots and containers. A data slot,
            // an extended slot and then one logical partition get 1, 0 and 2.
            if (!is_extended(slot.type)) entry.number = next_number++;
        }
        entries.push_back(entry);
    };

    std::uint64_t extended_base = 0;
    bool has_extended = false;
    for (int i = 0; i < 4; ++i) {
        const table_slot slot = slot_at(record, i);
        add(slot, 0);
        // Only the first extended slot with a start is followed. A start of 0 would lead back to
        // the master boot record.
        if (!has_extended && is_extended(slot.type) && slot.start != 0) {
            has_extended = true;
            extended_base = slot.start;
        }
    }
    if (!has_extended) return entries;

    // Logical partitions start relative to their own record, links relative
    // to the first one; a loop or an endless chain stops the walk.
    std::set<std::uint64_t> visited;
    std::uint64_t ebr = extended_base;
    for (int link = 0; link < max_extended_links; ++link) {
        // The record buffer is reused for each link. A repeated or unreadable record ends the
        // walk, but the entries gathered so far are kept.
        if (!visited.insert(ebr).second || !read_boot_record(image, ebr, record)) break;
        std::uint64_t next = 0;
        for (int i = 0; i < 4; ++i) {
            const table_slot slot = slot_at(record, i);
            if (is_extended(slot.type)) {
                // The two bases differ. With the chain's first record at 2048, a link with start
                // 8000 leads to sector 10048; a partition with start 63 in that record begins at
                // 10048 + 63 = 10111.
                add(slot, extended_base);
                if (next == 0 && slot.start != 0) next = extended_base + slot.start;
            } else {
                add(slot, ebr);
            }
        }
        if (next == 0) break;
        ebr = next;
    }
    return entries;
}

// An unreadable or unsigned sector 0 counts as no protective record. The 0xEE entry may be in any
// of the four slots.
bool has_protective_mbr(host_file& image) {
    std::uint8_t record[sector];
    if (!read_boot_record(image, 0, record)) return false;
    for (int i = 0; i < 4; ++i)
        if (slot_at(record, i).type == gpt_protective) return true;
    return false;
}

std::vector<std::uint8_t> encode_drive_layout(const std::vector<layout_entry>& entries, std::uint32_t signature) {
    // The vector starts zeroed, so bytes not written below are 0.
    std::vector<std::uint8_t> bytes(win32::layout_header_size + entries.size() * win32::layout_entry_size);
    store_le32(bytes.data(), static_cast<std::uint32_t>(entries.size()));
    store_le32(bytes.data() + 4, signature);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* p = bytes.data() + win32::layout_header_size + i * win32::layout_entry_size;
        const layout_entry& e = entries[i];
        store_le64(p + win32::layout_entry_starting_offset, static_cast<std::uint64_t>(e.starting_offset));
        store_le64(p + win32::layout_entry_length, static_cast<std::uint64_t>(e.length));
        // The start in sectors: an offset of 1048576 gives 2048.
        store_le32(p + win32::layout_entry_hidden_sectors, static_cast<std::uint32_t>(e.starting_offset / sector));
        store_le32(p + win32::layout_entry_number, e.number);
        p[win32::layout_entry_type] = e.type;
        p[25] = 0;                    // BootIndicator
        p[26] = e.type != 0 ? 1 : 0;  // RecognizedPartition
        p[27] = 0;                    // RewritePartition
    }
    return bytes;
}
