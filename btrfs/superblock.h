// superblock: a device's Btrfs superblock, decoded and checked, and the choice
// among its copies.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "btrfs/checksum.h"

class partition_bytes;

namespace btrfs {

using uuid = std::array<std::uint8_t, 16>;

struct superblock {
    uuid fsid{};
    uuid metadata_fsid{};  // what node headers carry: fsid, or the metadata uuid
    std::uint64_t generation = 0;
    std::uint64_t root = 0, chunk_root = 0, log_root = 0;
    std::uint64_t chunk_root_generation = 0;
    std::uint8_t root_level = 0, chunk_root_level = 0;
    std::uint64_t total_bytes = 0, bytes_used = 0;
    std::uint64_t num_devices = 0;
    std::uint32_t sectorsize = 0, nodesize = 0;
    std::uint64_t incompat_flags = 0;
    checksum_kind csum = checksum_kind::crc32c;
    std::string label;
    // This device: its id and uuid as the chunks' stripes name it.
    std::uint64_t devid = 0;
    uuid dev_uuid{};
    std::uint64_t dev_total_bytes = 0;
    std::vector<std::uint8_t> sys_chunk_array;
    std::uint64_t found_at = 0;
};

// "8-4-4-4-12" lowercase hex digits.
std::string uuid_text(const uuid& id);

// Whether the block holds the Btrfs magic where the primary superblock has it.
bool has_btrfs_magic(const std::uint8_t* block);

// Decodes one superblock image read at offset. None when it is no valid one:
// magic, checksum, place and sizes are all checked.
std::optional<superblock> decode_superblock(const std::uint8_t* block, std::uint64_t offset);

// The primary when it is valid; else the valid copy of the highest generation.
// None when the device holds no valid one.
std::optional<superblock> read_superblock(partition_bytes& device);

}  // namespace btrfs
