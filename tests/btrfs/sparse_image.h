// sparse_image: a Btrfs device of 128 MiB from the form of the fuzz corpus
// (tests/support/block_list_bytes.h).
#pragma once
#include <cstdint>

#include "tests/support/block_list_bytes.h"

class sparse_image final : public block_list_bytes {
public:
    static constexpr std::int64_t device_size = std::int64_t{128} << 20;

    sparse_image(const std::uint8_t* data, std::size_t size) : block_list_bytes(data, size, device_size) {}

    // Gives the superblock and every block of a node's size (its first 4 KiB
    // present) a matching crc32c, so that changed bytes reach what lies past the
    // checksums.
    void recompute_checksums();
};

// Opens the volume, walks every folder (bounded) and reads every file (its
// first bytes); refusals are the volume's to give, nothing else may happen.
void explore_btrfs(partition_bytes& device);
