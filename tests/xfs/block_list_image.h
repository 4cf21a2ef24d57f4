// block_list_image: an XFS device made from a list of 4 KiB blocks, the form of
// the fuzz corpus (a whole image is mostly zeros): records of a little-endian
// 32-bit block number and the block's 4096 bytes; the rest reads as zeros.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "disk/partition_bytes.h"

class block_list_image final : public partition_bytes {
public:
    static constexpr std::uint32_t block = 4096;
    static constexpr std::int64_t device_size = std::int64_t{64} << 20;

    block_list_image(const std::uint8_t* data, std::size_t size);

    bool read(std::int64_t offset, void* buffer, std::uint32_t length) override;
    std::int64_t size() const override { return device_size; }
    std::uint32_t sector_size() const override { return 512; }

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> blocks_;
};

// Mounts the volume and lists it whole (bounded: items, depth, bytes read of each
// file); refusals are the reader's to give, nothing else may happen.
void explore_xfs(partition_bytes& device);
