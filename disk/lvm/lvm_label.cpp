/*
 * Finds the LVM2 label in the first sectors of a partition or drive and decodes the physical
 * volume header it points to. The identifier is looked for sector by sector, and the first sector
 * that carries it decides the result: it either passes the checks and is decoded, or throws. The
 * checksum is verified before the offset to the header is followed, and that offset is checked
 * before anything is read through it.
 */
#include "disk/lvm/lvm_label.h"

#include <cstring>

#include "base/crc32.h"
#include "base/little_endian.h"
#include "disk/lvm/lvm_error.h"

namespace {

constexpr char label_id[] = "LABELONE";
constexpr char label_type[] = "LVM2 001";
constexpr std::uint32_t initial_checksum = 0xf597a6cfu;
constexpr std::uint32_t checksum_offset = 16;
constexpr std::uint32_t checksummed_from = 20;  // the checksum covers the sector past itself
constexpr std::uint32_t content_offset_field = 20;
constexpr std::uint32_t type_offset = 24;
constexpr std::uint32_t label_header_size = 32;
constexpr std::uint32_t uuid_size = 32;
constexpr std::uint32_t area_entry_size = 16;

// Reads 32 raw characters and puts a dash between groups, giving 38 characters in all.
std::string uuid_text(const std::uint8_t* raw) {
    static constexpr int groups[] = {6, 4, 4, 4, 4, 4, 6};
    std::string text;
    const std::uint8_t* p = raw;
    for (int g : groups) {
        if (!text.empty()) text += '-';
        for (int i = 0; i < g; ++i) {
            const char c = static_cast<char>(*p++);
            // The UUID is printable by design; anything else is damage.
            if (c < '!' || c > '~') throw lvm_error("LVM label holds a physical volume UUID that is not text");
            text += c;
        }
    }
    return text;
}

// One list of areas, up to its zero entry; *at moves past that entry.
std::vector<lvm_disk_area> read_areas(const std::uint8_t* sector, std::uint32_t& at) {
    std::vector<lvm_disk_area> areas;
    for (;;) {
        // Checked before each entry is loaded, so a list without its zero entry stops at the end
        // of the sector.
        if (at + area_entry_size > lvm_sector_size) throw lvm_error("LVM label's area list runs past its sector");
        const lvm_disk_area area{load_le64(sector + at), load_le64(sector + at + 8)};
        at += area_entry_size;
        if (area.offset == 0) return areas;
        areas.push_back(area);
    }
}

}  // namespace

std::uint32_t lvm_checksum(const void* bytes, std::size_t length) noexcept {
    return crc32_raw(initial_checksum, bytes, length);
}

std::optional<lvm_pv_label> find_lvm_label(const std::uint8_t* head, std::size_t size) {
    // A head shorter than four sectors is searched only as far as it holds whole ones.
    for (std::uint32_t n = 0; n < 4 && (n + 1) * std::size_t{lvm_sector_size} <= size; ++n) {
        const std::uint8_t* sector = head + n * lvm_sector_size;
        if (std::memcmp(sector, label_id, 8) != 0) continue;
        // The label stores the number of the sector it was written to, which must be the one it is
        // found in.
        if (load_le64(sector + 8) != n)
            throw lvm_error("LVM label in sector " + std::to_string(n) + " names another sector");
        if (load_le32(sector + checksum_offset) !=
            lvm_checksum(sector + checksummed_from, lvm_sector_size - checksummed_from))
            throw lvm_error("LVM label checksum mismatch");
        if (std::memcmp(sector + type_offset, label_type, 8) != 0) throw lvm_error("LVM label is not of type LVM2 001");
        std::uint32_t at = load_le32(sector + content_offset_field);
        // The upper bound is 512 - 32 - 8 = 472, so the UUID and the 8-byte device size after it
        // end within the sector.
        if (at < label_header_size || at > lvm_sector_size - uuid_size - 8)
            throw lvm_error("LVM label's physical volume header lies outside its sector");
        lvm_pv_label label;
        label.sector = n;
        label.uuid = uuid_text(sector + at);
        label.device_size = load_le64(sector + at + uuid_size);
        at += uuid_size + 8;
        // The two lists lie back to back, data areas first. The first call leaves at where the
        // second list begins, so the order of these calls matters.
        label.data_areas = read_areas(sector, at);
        label.metadata_areas = read_areas(sector, at);
        return label;
    }
    return std::nullopt;
}
