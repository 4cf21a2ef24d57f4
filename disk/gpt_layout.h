// The GUID partition table of a disk image: the primary header at sector 1 and
// its entry array, or the backup header at the last sector and its array when
// the primary is damaged; in sectors of 512 bytes, or of 4096 when the table
// is found there. Every field is checked before it is used; every fault
// has a name and a text.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "disk/host_file.h"

// In on-disk byte order, which is also the order of the system's GUID type:
// the first three groups little-endian, the last two as written.
using gpt_guid = std::array<std::uint8_t, 16>;

// 0FC63DAF-8483-4772-8E79-3D69D8477DE4
inline constexpr gpt_guid linux_filesystem_data_type = {0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84, 0x72, 0x47,
                                                        0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4};
// EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
inline constexpr gpt_guid microsoft_basic_data_type = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                                       0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};

// As GUIDs are written: "0FC63DAF-8483-4772-8E79-3D69D8477DE4".
std::string guid_text(const gpt_guid& guid);

inline constexpr std::uint32_t gpt_sector_size = 512;
// Disks that present 4096-byte logical sectors (many USB enclosures) write the table so.
inline constexpr std::uint32_t gpt_large_sector_size = 4096;
inline constexpr std::uint32_t gpt_header_min_size = 92;
inline constexpr std::uint32_t gpt_min_entry_size = 128;
// Tables in use hold 128 entries of 128 bytes (16 KiB); this is far above that.
inline constexpr std::uint32_t gpt_max_entry_array_bytes = 1u << 20;
inline constexpr std::uint32_t gpt_name_units = 36;

struct gpt_header {
    std::uint64_t signature = 0;
    std::uint32_t revision = 0;
    std::uint32_t header_size = 0;
    std::uint32_t header_crc = 0;
    std::uint64_t my_lba = 0;
    std::uint64_t alternate_lba = 0;
    std::uint64_t first_usable_lba = 0;
    std::uint64_t last_usable_lba = 0;
    gpt_guid disk_id{};
    std::uint64_t entry_array_lba = 0;
    std::uint32_t entry_count = 0;
    std::uint32_t entry_size = 0;
    std::uint32_t entry_array_crc = 0;
};

// sector: at least the header's size, gpt_sector_size bytes or more.
gpt_header decode_gpt_header(const std::uint8_t* sector) noexcept;

enum class gpt_header_damage {
    none,
    unreadable,
    bad_signature,
    bad_header_size,
    bad_header_crc,
    wrong_own_sector,
    bad_usable_range,
    bad_entry_size,
    entry_array_too_large,
    entry_array_outside_disk,
    entry_array_unreadable,
    bad_entry_array_crc,
};

// What can be told from the header sector alone, read at sector lba of a disk
// of sector_count sectors; the array's CRC is checked once the array is read.
gpt_header_damage check_gpt_header(const gpt_header& header, const std::uint8_t* sector, std::uint64_t lba,
                                   std::uint64_t sector_count, std::uint32_t sector_size = gpt_sector_size) noexcept;

// The sectors the entry array covers.
std::uint64_t entry_array_sectors(const gpt_header& header, std::uint32_t sector_size = gpt_sector_size) noexcept;

struct gpt_entry {
    gpt_guid type{};
    gpt_guid id{};
    std::uint64_t first_lba = 0;
    std::uint64_t last_lba = 0;
    std::uint64_t attributes = 0;
    std::array<std::uint16_t, gpt_name_units> name{};  // UTF-16, zero-padded
};

// p: the entry's first gpt_min_entry_size bytes.
gpt_entry decode_gpt_entry(const std::uint8_t* p) noexcept;

// An entry whose type is all zeros is an empty slot.
bool is_unused(const gpt_entry& entry) noexcept;

enum class gpt_entry_damage { none, ends_before_start, outside_usable_sectors };

gpt_entry_damage check_gpt_entry(const gpt_entry& entry, const gpt_header& header) noexcept;

struct gpt_partition {
    std::uint32_t slot = 0;    // its place in the entry array, from 0
    std::uint32_t number = 0;  // the used entries counted in array order, from 1
    gpt_entry entry;
};

struct gpt_layout {
    bool found = false;  // a sound header and entry array, primary or backup
    bool from_backup = false;
    std::uint32_t sector_size = gpt_sector_size;  // of the sectors its numbers count
    gpt_header header;                            // the header read, when found
    std::vector<gpt_partition> partitions;        // the used entries that passed their checks
    std::vector<std::string> faults;              // every fault met, in the order met
};

// Reads the table of an image whose sector 0 is a protective boot record, in
// 512-byte sectors, else in 4096-byte ones. The faults told are those of the
// size whose primary header has the signature, else those of 512.
gpt_layout read_gpt_layout(host_file& image);

// In sectors of the given size only.
gpt_layout read_gpt_layout(host_file& image, std::uint32_t sector_size);
