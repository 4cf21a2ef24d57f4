// journal_overlay: the volume as its replayed journal leaves it, laid over the
// bytes read from the device. Holds where each replayed block's copy lies on
// the device, never the copies themselves.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct replayed_block {
    std::uint64_t volume_block = 0;
    std::uint64_t device_block = 0;  // where the journal's copy lies
    bool escaped = false;            // the copy's first four bytes stand for the journal magic
};

// Reads whole sectors straight from the device, as partition::read does.
using device_reader = std::function<bool(std::int64_t offset, void* buffer, std::uint32_t length)>;

class journal_overlay {
public:
    // blocks: one per volume block, in volume block order.
    journal_overlay(std::uint32_t block_size, std::vector<replayed_block> blocks);

    // Replaces the bytes of buffer (read from the device at offset) that lie in
    // replayed blocks by their journal copies; false when a copy can't be read.
    bool lay_over(std::int64_t offset, std::uint8_t* buffer, std::uint32_t length, const device_reader& device) const;

    std::size_t size() const noexcept { return blocks_.size(); }

private:
    std::uint32_t block_size_;
    std::vector<replayed_block> blocks_;
};
