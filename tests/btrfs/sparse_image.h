// sparse_image: a Btrfs device made from a list of 4 KiB blocks, the form of the
// fuzz corpus (a whole image is mostly zeros): records of a little-endian
// 32-bit block number and the block's 4096 bytes; the rest reads as zeros.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "disk/partition_bytes.h"

class sparse_image final : public partition_bytes {
public:
    static constexpr std::uint32_t block = 4096;
    static constexpr std::int64_t device_size = std::int64_t{128} << 20;

    sparse_image(const std::uint8_t* data, std::size_t size);

    // Gives the superblock and every block of a node's size (its first 4 KiB
    // present) a matching crc32c, so that changed bytes reach what lies past the
    // checksums.
    void recompute_checksums();

    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return device_size; }
    std::uint32_t sector_size() const override { return 512; }

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;
};

// Opens the volume, walks every folder (bounded) and reads every file (its
// first bytes); refusals are the volume's to give, nothing else may happen.
void explore_btrfs(partition_bytes& device);
