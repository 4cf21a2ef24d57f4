#include "tests/xfs/block_list_image.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "tests/xfs/tree_listing.h"
#include "xfs/xfs_error.h"
#include "xfs/xfs_volume.h"

block_list_image::block_list_image(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; size - at >= 4 + block; at += 4 + block) {
        std::uint32_t number = load_le32(data + at);
        if (std::int64_t{number} * block >= device_size) continue;
        blocks_[number].assign(data + at + 4, data + at + 4 + block);
    }
}

bool block_list_image::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    if (offset < 0 || length > device_size || offset > device_size - length) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        std::uint32_t number = static_cast<std::uint32_t>(offset / block);
        std::uint32_t in_block = static_cast<std::uint32_t>(offset % block);
        std::uint32_t n = std::min(length, block - in_block);
        auto found = blocks_.find(number);
        if (found == blocks_.end())
            std::memset(out, 0, n);
        else
            std::memcpy(out, found->second.data() + in_block, n);
        out += n;
        offset += n;
        length -= n;
    }
    return true;
}

void explore_xfs(partition_bytes& device) {
    listing_limits limits;
    limits.items = 20000;
    limits.depth = 32;
    limits.bytes_per_file = 1u << 18;
    try {
        xfs_volume volume(device, "fuzz");
        tree_listing(volume, limits);
    } catch (const xfs_error&) {
    }
}
