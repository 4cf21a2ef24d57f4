/*
 * Patches bytes already read from the device with the journal's newer copies. The blocks are
 * sorted by volume block, so lay_over finds the first one touching the range by binary search and
 * walks on until the range ends. Each copy is read whole through the caller's reader, then only
 * its overlap is copied.
 */
#include "ext2/journal_overlay.h"

#include <algorithm>
#include <cstring>

#include "ext2/journal_format.h"

journal_overlay::journal_overlay(std::uint32_t block_size, std::vector<replayed_block> blocks)
    : block_size_(block_size), blocks_(std::move(blocks)) {}

bool journal_overlay::lay_over(std::int64_t offset, std::uint8_t* buffer, std::uint32_t length,
                               const device_reader& device) const {
    if (offset < 0 || length == 0 || blocks_.empty()) return true;
    const std::uint64_t begin = static_cast<std::uint64_t>(offset);
    const std::uint64_t end = begin + length;
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), begin / block_size_,
                               [](const replayed_block& b, std::uint64_t n) { return b.volume_block < n; });
    std::vector<std::uint8_t> copy;
    for (; it != blocks_.end() && it->volume_block * block_size_ < end; ++it) {
        copy.resize(block_size_);
        if (!device(static_cast<std::int64_t>(it->device_block * block_size_), copy.data(), block_size_)) return false;
        if (it->escaped) {
            // Escaping zeroed these four bytes in the journal, so the magic is put back before the
            // copy is used.
            const std::uint8_t magic[4] = {0xC0, 0x3B, 0x39, 0x98};
            std::memcpy(copy.data(), magic, sizeof magic);
        }
        const std::uint64_t block_begin = it->volume_block * block_size_;
        // With 1024-byte blocks, a read of 1536 to 2560 takes bytes 512 to 1023 of block 1, then 0
        // to 511 of block 2.
        const std::uint64_t from = std::max(begin, block_begin);
        const std::uint64_t to = std::min(end, block_begin + block_size_);
        std::memcpy(buffer + (from - begin), copy.data() + (from - block_begin), to - from);
    }
    return true;
}
