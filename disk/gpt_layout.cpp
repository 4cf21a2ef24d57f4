/*
 * Reads a GUID partition table from a disk image and turns it into a list of checked partitions
 * plus a text for each fault met. The one-argument read_gpt_layout tries 512-byte sectors and then
 * 4096-byte ones; for each size, read_table_at tries the primary header and, if that fails, the
 * backup. A header is decoded and checked before its fields are used to locate the entry array,
 * and the array's CRC must match before entries are decoded. Faults do not mean that nothing was
 * found: a damaged primary leaves its text beside a table taken from the backup.
 */
#include "disk/gpt_layout.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"

namespace {

constexpr std::uint64_t efi_part_signature = 0x5452415020494645ull;  // "EFI PART"
constexpr std::uint32_t header_crc_offset = 16;

// The attribute lets the compiler check the arguments against the pattern, which a variadic
// function otherwise cannot have.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...) {
    // Text longer than 255 characters is cut off by vsnprintf, not written past the buffer.
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

gpt_guid load_guid(const std::uint8_t* p) noexcept {
    gpt_guid guid;
    std::memcpy(guid.data(), p, guid.size());
    return guid;
}

// The total length must fit in 32 bits, as it is narrowed for read_at. Callers ask for one sector
// or for an array that check_gpt_header has limited to 1 MiB. A short read counts as failure.
bool read_sectors(host_file& image, std::uint64_t lba, std::uint64_t count, std::uint32_t sector_size,
                  std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(count * sector_size), 0);
    if (out.empty()) return true;  // an array of no entries
    std::uint32_t got = 0;
    return image.read_at(lba * sector_size, out.data(), static_cast<std::uint32_t>(out.size()), &got) &&
           got == out.size();
}

// Takes a byte offset. The primary header is in sector 1, so its offset equals the sector size
// being tried.
bool has_signature_at(host_file& image, std::uint64_t offset) {
    std::uint8_t bytes[8];
    std::uint32_t got = 0;
    return image.read_at(offset, bytes, sizeof bytes, &got) && got == sizeof bytes &&
           load_le64(bytes) == efi_part_signature;
}

std::string header_fault_text(const char* which, std::uint64_t lba, gpt_header_damage damage, const gpt_header& h,
                              std::uint64_t sector_count, std::uint32_t sector_size) {
    const std::string at = format("%s GPT header at sector %" PRIu64 ": ", which, lba);
    switch (damage) {
        case gpt_header_damage::none: break;
        case gpt_header_damage::unreadable: return at + "the sector cannot be read";
        case gpt_header_damage::bad_signature: return at + "no \"EFI PART\" signature";
        case gpt_header_damage::bad_header_size:
            return at + format("header size %" PRIu32 " is not from %" PRIu32 " to %" PRIu32, h.header_size,
                               gpt_header_min_size, sector_size);
        case gpt_header_damage::bad_header_crc:
            return at + format("header CRC32 0x%08" PRIX32 " does not match its bytes", h.header_crc);
        case gpt_header_damage::wrong_own_sector:
            return at + format("it names sector %" PRIu64 " as its own", h.my_lba);
        case gpt_header_damage::bad_usable_range:
            return at + format("usable sectors %" PRIu64 " to %" PRIu64 " do not fit the disk's %" PRIu64 " sectors",
                               h.first_usable_lba, h.last_usable_lba, sector_count);
        case gpt_header_damage::bad_entry_size:
            return at + format("entry size %" PRIu32 " is not 128 times a power of two", h.entry_size);
        case gpt_header_damage::entry_array_too_large:
            return at + format("%" PRIu32 " entries of %" PRIu32 " bytes are more than %" PRIu32 " bytes",
                               h.entry_count, h.entry_size, gpt_max_entry_array_bytes);
        case gpt_header_damage::entry_array_outside_disk:
            return at + format("the entry array at sector %" PRIu64 " does not fit the disk's %" PRIu64 " sectors",
                               h.entry_array_lba, sector_count);
        case gpt_header_damage::entry_array_unreadable:
            return at + format("the entry array at sector %" PRIu64 " cannot be read", h.entry_array_lba);
        case gpt_header_damage::bad_entry_array_crc:
            return at + format("entry array CRC32 0x%08" PRIX32 " does not match its bytes", h.entry_array_crc);
    }
    // Only the value none gets here, and read_table_at never asks for the text of that.
    return at;
}

std::string entry_fault_text(std::uint32_t slot, gpt_entry_damage damage, const gpt_entry& e, const gpt_header& h) {
    const std::string at = format("GPT entry %" PRIu32 ": ", slot);
    if (damage == gpt_entry_damage::ends_before_start)
        return at + format("its last sector %" PRIu64 " comes before its first %" PRIu64, e.last_lba, e.first_lba);
    return at + format("sectors %" PRIu64 " to %" PRIu64 " lie outside the usable sectors %" PRIu64 " to %" PRIu64,
                       e.first_lba, e.last_lba, h.first_usable_lba, h.last_usable_lba);
}

// One header and its array, as found at lba; the faults are added to layout.
bool read_table_at(host_file& image, std::uint64_t lba, std::uint64_t sector_count, std::uint32_t sector_size,
                   const char* which, gpt_layout& layout, std::vector<std::uint8_t>& array) {
    std::vector<std::uint8_t> sector;
    gpt_header header;
    // Starting from unreadable covers both a sector beyond the end of the image and a failed read.
    gpt_header_damage damage = gpt_header_damage::unreadable;
    if (lba < sector_count && read_sectors(image, lba, 1, sector_size, sector)) {
        header = decode_gpt_header(sector.data());
        damage = check_gpt_header(header, sector.data(), lba, sector_count, sector_size);
    }
    if (damage == gpt_header_damage::none) {
        // The array is read in whole sectors, but the CRC below covers just entry_count *
        // entry_size bytes, without the padding of the last sector.
        if (!read_sectors(image, header.entry_array_lba, entry_array_sectors(header, sector_size), sector_size, array))
            damage = gpt_header_damage::entry_array_unreadable;
        else if (crc32_of(array.data(), std::size_t{header.entry_count} * header.entry_size) != header.entry_array_crc)
            damage = gpt_header_damage::bad_entry_array_crc;
    }
    if (damage != gpt_header_damage::none) {
        layout.faults.push_back(header_fault_text(which, lba, damage, header, sector_count, sector_size));
        return false;
    }
    // The header is stored only once everything has passed, so a failed primary leaves nothing of
    // itself in the layout but its fault text.
    layout.header = header;
    return true;
}

}  // namespace

// The first three groups are little-endian on disk, so their bytes are printed in reverse: AF 3D
// C6 0F becomes 0FC63DAF.
std::string guid_text(const gpt_guid& g) {
    return format("%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[3], g[2], g[1], g[0], g[5],
                  g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
}

// Decodes without checking anything. The last field ends at byte 92, which is gpt_header_min_size.
gpt_header decode_gpt_header(const std::uint8_t* p) noexcept {
    gpt_header h;
    h.signature = load_le64(p);
    h.revision = load_le32(p + 8);
    h.header_size = load_le32(p + 12);
    h.header_crc = load_le32(p + header_crc_offset);
    h.my_lba = load_le64(p + 24);
    h.alternate_lba = load_le64(p + 32);
    h.first_usable_lba = load_le64(p + 40);
    h.last_usable_lba = load_le64(p + 48);
    h.disk_id = load_guid(p + 56);
    h.entry_array_lba = load_le64(p + 72);
    h.entry_count = load_le32(p + 80);
    h.entry_size = load_le32(p + 84);
    h.entry_array_crc = load_le32(p + 88);
    return h;
}

std::uint64_t entry_array_sectors(const gpt_header& header, std::uint32_t sector_size) noexcept {
    // Widening before the multiplication keeps large counts from wrapping. 128 entries of 128
    // bytes are 16384 bytes: 32 sectors of 512, or 4 of 4096.
    const std::uint64_t bytes = std::uint64_t{header.entry_count} * header.entry_size;
    return (bytes + sector_size - 1) / sector_size;
}

// The order matters: the size must be bounded before the copy, and the CRC must match before the
// remaining fields are worth judging. The first failed check is the one reported.
gpt_header_damage check_gpt_header(const gpt_header& h, const std::uint8_t* sector, std::uint64_t lba,
                                   std::uint64_t sector_count, std::uint32_t sector_size) noexcept {
    if (h.signature != efi_part_signature) return gpt_header_damage::bad_signature;
    if (h.header_size < gpt_header_min_size || h.header_size > sector_size || h.header_size > gpt_large_sector_size)
        return gpt_header_damage::bad_header_size;
    // The header's CRC is computed with its own field as zero, so that field is cleared in a copy
    // and the caller's sector stays unchanged. The size check above keeps the copy within this
    // buffer.
    std::uint8_t copy[gpt_large_sector_size];
    std::memcpy(copy, sector, h.header_size);
    std::memset(copy + header_crc_offset, 0, 4);
    if (crc32_of(copy, h.header_size) != h.header_crc) return gpt_header_damage::bad_header_crc;
    // An intact header found at another sector than its own still passes the CRC, so its place is
    // compared separately.
    if (h.my_lba != lba) return gpt_header_damage::wrong_own_sector;
    if (h.first_usable_lba > h.last_usable_lba || h.last_usable_lba >= sector_count)
        return gpt_header_damage::bad_usable_range;
    // A power of two shares no bit with the number below it: size 256 gives 2 & 1 = 0 and passes,
    // while 384 gives 3 & 2 = 2 and is refused. Size 0 is caught by multiple == 0.
    const std::uint32_t multiple = h.entry_size / gpt_min_entry_size;
    if (h.entry_size % gpt_min_entry_size != 0 || multiple == 0 || (multiple & (multiple - 1)) != 0 ||
        h.entry_size > gpt_max_entry_array_bytes)
        return gpt_header_damage::bad_entry_size;
    if (std::uint64_t{h.entry_count} * h.entry_size > gpt_max_entry_array_bytes)
        return gpt_header_damage::entry_array_too_large;
    // Comparing with the sectors left after the array's start avoids a sum that could overflow;
    // the first test keeps the subtraction from going below zero.
    if (h.entry_array_lba >= sector_count || entry_array_sectors(h, sector_size) > sector_count - h.entry_array_lba)
        return gpt_header_damage::entry_array_outside_disk;
    return gpt_header_damage::none;
}

// Reads exactly 128 bytes, the name being the last 72. Larger entries carry further bytes that are
// ignored here.
gpt_entry decode_gpt_entry(const std::uint8_t* p) noexcept {
    gpt_entry e;
    e.type = load_guid(p);
    e.id = load_guid(p + 16);
    e.first_lba = load_le64(p + 32);
    e.last_lba = load_le64(p + 40);
    e.attributes = load_le64(p + 48);
    for (std::uint32_t i = 0; i < gpt_name_units; ++i) e.name[i] = load_le16(p + 56 + 2 * i);
    return e;
}

bool is_unused(const gpt_entry& entry) noexcept { return entry.type == gpt_guid{}; }

gpt_entry_damage check_gpt_entry(const gpt_entry& e, const gpt_header& h) noexcept {
    // Once the ends are known to be in order, one comparison at each end is enough to place the
    // whole range. Both bounds are inclusive.
    if (e.last_lba < e.first_lba) return gpt_entry_damage::ends_before_start;
    if (e.first_lba < h.first_usable_lba || e.last_lba > h.last_usable_lba)
        return gpt_entry_damage::outside_usable_sectors;
    return gpt_entry_damage::none;
}

gpt_layout read_gpt_layout(host_file& image) {
    gpt_layout small = read_gpt_layout(image, gpt_sector_size);
    // A table found with 512-byte sectors ends the search, even if only its backup was sound.
    if (small.found) return small;
    gpt_layout large = read_gpt_layout(image, gpt_large_sector_size);
    if (large.found || (has_signature_at(image, gpt_large_sector_size) && !has_signature_at(image, gpt_sector_size)))
        return large;
    return small;
}

gpt_layout read_gpt_layout(host_file& image, std::uint32_t sector_size) {
    gpt_layout layout;
    layout.sector_size = sector_size;
    // A partial sector at the end of the image is not counted. The backup is tried only with more
    // than two sectors; with two, the last sector would be the primary's own.
    const std::uint64_t sector_count = image.size() / sector_size;
    std::vector<std::uint8_t> array;
    // The backup is looked for where it must be, not where a damaged primary says.
    if (read_table_at(image, 1, sector_count, sector_size, "Primary", layout, array)) {
        layout.found = true;
    } else if (sector_count > 2 &&
               read_table_at(image, sector_count - 1, sector_count, sector_size, "Backup", layout, array)) {
        layout.found = true;
        layout.from_backup = true;
    }
    // Without a table, the header keeps its defaults and the partition list is empty; the faults
    // tell why.
    if (!layout.found) return layout;

    std::uint32_t number = 0;
    for (std::uint32_t slot = 0; slot < layout.header.entry_count; ++slot) {
        // The step is the header's entry size, which may exceed the 128 bytes decoded.
        const gpt_entry entry = decode_gpt_entry(array.data() + std::size_t{slot} * layout.header.entry_size);
        // Empty slots take no number. If slots 0, 1 and 3 are used and slot 1 is refused, the list
        // holds numbers 1 and 3.
        if (is_unused(entry)) continue;
        // A refused entry keeps its number, so the others keep theirs.
        ++number;
        const gpt_entry_damage damage = check_gpt_entry(entry, layout.header);
        if (damage != gpt_entry_damage::none) {
            layout.faults.push_back(entry_fault_text(slot, damage, entry, layout.header));
            continue;
        }
        layout.partitions.push_back({slot, number, entry});
    }
    return layout;
}
