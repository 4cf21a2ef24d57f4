// lvm_label: the LVM2 physical-volume label, LABELONE in one of the first four
// sectors, and the PV header after it: the PV's UUID, size and areas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::uint32_t lvm_sector_size = 512;
// The label lies in one of sectors 0 to 3: the first 2 KiB is all a scan reads.
inline constexpr std::uint32_t lvm_label_scan_size = 4 * lvm_sector_size;

struct lvm_disk_area {
    std::uint64_t offset = 0;  // bytes from the start of the PV
    std::uint64_t size = 0;    // bytes; 0 for a data area means "to the end"
};

struct lvm_pv_label {
    std::uint32_t sector = 0;
    std::string uuid;  // as the metadata text writes it, 6-4-4-4-4-4-6
    std::uint64_t device_size = 0;
    std::vector<lvm_disk_area> data_areas;
    std::vector<lvm_disk_area> metadata_areas;
};

// The label in head, the first bytes of a partition or drive (at most
// lvm_label_scan_size of them are looked at). No value when none of the four
// sectors starts with LABELONE; throws lvm_error for a label that is damaged.
std::optional<lvm_pv_label> find_lvm_label(const std::uint8_t* head, std::size_t size);

// LVM2's checksum: CRC-32 in its raw form, seeded with LVM2's constant.
std::uint32_t lvm_checksum(const void* bytes, std::size_t length) noexcept;
