// The partition layout of a disk image: its master boot record and the chain of
// extended boot records, in the shape the system's drive layout query gives.
#pragma once
#include <cstdint>
#include <vector>

#include "disk/host_file.h"

struct layout_entry {
    std::uint8_t type = 0;
    std::uint32_t number = 0;  // 0 for empty slots and extended containers
    std::int64_t starting_offset = 0;
    std::int64_t length = 0;
};

// The most extended boot records followed; a longer chain is cut there.
inline constexpr int max_extended_links = 256;

// Four entries per table: the master boot record's, then each extended boot
// record's in chain order. An image without the 0x55 0xAA signature is a bare
// file system: one type-0x83 entry, number 1, the whole file.
std::vector<layout_entry> read_image_layout(host_file& image);

// The boot record in sector 0 has its signature and an entry of type 0xEE: the
// disk has a GUID partition table.
bool has_protective_mbr(host_file& image);

// DRIVE_LAYOUT_INFORMATION: PartitionCount, Signature, then 32-byte entries.
std::vector<std::uint8_t> encode_drive_layout(const std::vector<layout_entry>& entries, std::uint32_t signature);
