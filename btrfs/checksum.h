// The checksum a volume uses for its blocks and data, chosen by the superblock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace btrfs {

enum class checksum_kind : std::uint16_t { crc32c = 0, xxhash64 = 1, sha256 = 2, blake2b = 3 };

// Bytes of the stored checksum; 0 for a kind this build does not compute.
std::uint32_t checksum_size(checksum_kind kind);
std::string checksum_name(checksum_kind kind);

// Whether the checksum of bytes equals the stored one (the first checksum_size bytes).
bool checksum_matches(checksum_kind kind, const void* bytes, std::size_t length, const std::uint8_t* stored);

}  // namespace btrfs
