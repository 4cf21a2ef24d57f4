// journal_fuzz: libFuzzer target. The input is the start of a journal of 1 KiB
// blocks (zeros past its end) on a volume of 16384 blocks; it is scanned, and
// every replayed block laid over a read of the whole volume.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ext2/journal_overlay.h"
#include "ext2/journal_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t block_size = 1024;
    constexpr std::uint64_t volume_blocks = 16384;
    constexpr std::uint64_t journal_blocks = 2048;
    const auto copy_out = [&](std::uint64_t at, std::uint64_t n, std::uint8_t* out) {
        std::memset(out, 0, n);
        if (at < size) std::memcpy(out, data + at, std::min<std::uint64_t>(n, size - at));
    };
    const journal_block_reader read = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
        if (std::uint64_t{first} + count > journal_blocks) __builtin_trap();
        copy_out(std::uint64_t{first} * block_size, std::uint64_t{count} * block_size, out);
        return true;
    };
    const journal_replay replay = scan_journal(read, {block_size, volume_blocks, journal_blocks});
    (void)journal_replay_warning(replay);

    std::vector<replayed_block> blocks;
    for (const journal_copy& c : replay.copies) {
        if (c.volume_block >= volume_blocks || c.journal_block >= journal_blocks) __builtin_trap();
        blocks.push_back({c.volume_block, c.journal_block, c.escaped});
    }
    const journal_overlay overlay(block_size, std::move(blocks));
    std::vector<std::uint8_t> volume(64 * block_size);
    for (std::uint64_t at = 0; at < volume_blocks * block_size; at += volume.size())
        overlay.lay_over(static_cast<std::int64_t>(at) + 512, volume.data(), static_cast<std::uint32_t>(volume.size()),
                         [&](std::int64_t offset, void* out, std::uint32_t length) {
                             copy_out(static_cast<std::uint64_t>(offset), length, static_cast<std::uint8_t*>(out));
                             return true;
                         });
    return 0;
}
