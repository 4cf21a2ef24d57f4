// block_list_image: an XFS device of 64 MiB from the form of the fuzz corpus
// (tests/support/block_list_bytes.h).
#pragma once
#include <cstdint>

#include "tests/support/block_list_bytes.h"

class block_list_image final : public block_list_bytes {
public:
    static constexpr std::int64_t device_size = std::int64_t{64} << 20;

    block_list_image(const std::uint8_t* data, std::size_t size) : block_list_bytes(data, size, device_size) {}
};

// Mounts the volume and lists it whole (bounded: items, depth, bytes read of each
// file); refusals are the reader's to give, nothing else may happen.
void explore_xfs(partition_bytes& device);
