// crc32 and crc32c: the two reflected CRCs that on-disk formats carry. CRC-32
// (IEEE 802.3, polynomial 0xEDB88320) for GPT and LVM2; CRC-32C (Castagnoli, 0x82F63B78)
// for ext4's metadata_csum, jbd2 and VHDX.
#pragma once
#include <cstddef>
#include <cstdint>

std::uint32_t crc32_of(const std::uint8_t* bytes, std::size_t length) noexcept;

// CRC-32's raw register form, as crc32c below: no inversion before or after.
// LVM2 seeds it with its own constant.
std::uint32_t crc32_raw(std::uint32_t crc, const void* bytes, std::size_t length) noexcept;

// The raw register form, without the final inversion, as ext4 chains it:
// crc32c(crc32c(~0, a), b) continues over a then b. The usual CRC-32C of a
// buffer is ~crc32c(~0u, ...).
std::uint32_t crc32c(std::uint32_t crc, const void* bytes, std::size_t length) noexcept;
