/*
 * Parses the records once into a map keyed by block number; read() then walks the asked range
 * block by block through that map.
 */
#include "tests/support/block_list_bytes.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"

block_list_bytes::block_list_bytes(const std::uint8_t* data, std::size_t size, std::int64_t device_size)
    : device_size_(device_size) {
    // Advances only past a whole record, so the unsigned difference cannot wrap; a shorter tail is
    // ignored.
    for (std::size_t at = 0; size - at >= 4 + block; at += 4 + block) {
        std::uint32_t number = load_le32(data + at);
        if (std::int64_t{number} * block >= device_size_) continue;
        // A repeated number replaces the earlier block.
        blocks_[number].assign(data + at + 4, data + at + 4 + block);
    }
}

bool block_list_bytes::read(std::int64_t offset, void* buffer, std::uint32_t length) {
    // Subtracting length avoids overflow in offset + length.
    if (offset < 0 || length > device_size_ || offset > device_size_ - length) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        auto number = static_cast<std::uint32_t>(offset / block);
        auto in_block = static_cast<std::uint32_t>(offset % block);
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
