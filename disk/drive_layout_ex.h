// DRIVE_LAYOUT_INFORMATION_EX, the layout IOCTL_DISK_GET_DRIVE_LAYOUT_EX gives:
// its byte offsets, and its encoding from an image's boot records or GUID
// partition table.
#pragma once
#include <cstdint>
#include <vector>

#include "disk/gpt_layout.h"
#include "disk/mbr_layout.h"

namespace win32 {

inline constexpr std::uint32_t ioctl_disk_get_drive_layout_ex = 0x00070050;

inline constexpr std::uint32_t partition_style_mbr = 0;
inline constexpr std::uint32_t partition_style_gpt = 1;

// PartitionStyle, PartitionCount, then a 40-byte union: the MBR's Signature, or
// the GPT's DiskId, StartingUsableOffset, UsableLength and MaxPartitionCount.
inline constexpr std::uint32_t layout_ex_header_size = 48;
inline constexpr std::uint32_t layout_ex_style = 0;
inline constexpr std::uint32_t layout_ex_count = 4;
inline constexpr std::uint32_t layout_ex_mbr_signature = 8;
inline constexpr std::uint32_t layout_ex_gpt_disk_id = 8;
inline constexpr std::uint32_t layout_ex_gpt_usable_offset = 24;
inline constexpr std::uint32_t layout_ex_gpt_usable_length = 32;
inline constexpr std::uint32_t layout_ex_gpt_max_count = 40;

// PARTITION_INFORMATION_EX: style, offset, length, number, then a union at 32.
inline constexpr std::uint32_t layout_ex_entry_size = 144;
inline constexpr std::uint32_t layout_ex_entry_style = 0;
inline constexpr std::uint32_t layout_ex_entry_starting_offset = 8;
inline constexpr std::uint32_t layout_ex_entry_length = 16;
inline constexpr std::uint32_t layout_ex_entry_number = 24;
inline constexpr std::uint32_t layout_ex_entry_union = 32;
inline constexpr std::uint32_t layout_ex_mbr_type = 32;
inline constexpr std::uint32_t layout_ex_mbr_recognized = 34;
inline constexpr std::uint32_t layout_ex_mbr_hidden_sectors = 36;
inline constexpr std::uint32_t layout_ex_gpt_type = 32;
inline constexpr std::uint32_t layout_ex_gpt_id = 48;
inline constexpr std::uint32_t layout_ex_gpt_attributes = 64;
inline constexpr std::uint32_t layout_ex_gpt_name = 72;

}  // namespace win32

// The MBR style: the same entries, empty slots and containers included, as the
// older layout.
std::vector<std::uint8_t> encode_drive_layout_ex(const std::vector<layout_entry>& entries, std::uint32_t signature);

// The GPT style: one entry per partition of a table that was found.
std::vector<std::uint8_t> encode_drive_layout_ex(const gpt_layout& table);
