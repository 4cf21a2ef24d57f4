// block_cache: 1 MiB of recently read blocks of one partition, keyed by block
// number, reused by a use score with aging.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "disk/block_number.h"

// The key of a slot that holds nothing.
inline constexpr block_number no_block{~std::uint64_t{0}};

struct cache_slot {
    block_number key = no_block;
    std::uint64_t stamp = 0;
    std::int32_t score = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
};

class block_cache {
public:
    // block_size must be positive and slot_count at least 1.
    block_cache(std::uint32_t block_size, std::uint32_t slot_count);
    block_cache(const block_cache&) = delete;
    block_cache& operator=(const block_cache&) = delete;

    bool contains(block_number b) const;

    // The buffer of the slot that now stands for block b; on a miss its
    // contents are stale and the caller fills it.
    std::uint8_t* get(block_number b);

    // Makes the slot that stands for block b hold nothing again, so that a
    // block whose fill from the device failed is not served later.
    void discard(block_number b);

    std::uint32_t block_size() const noexcept { return block_size_; }
    std::uint32_t slot_count() const noexcept { return static_cast<std::uint32_t>(slots_.size()); }
    const cache_slot& slot(std::uint32_t i) const { return slots_.at(i); }
    std::size_t index_size() const noexcept { return index_.size(); }
    std::uint64_t access_count() const noexcept { return access_count_; }

private:
    std::uint32_t choose_victim();

    std::uint32_t block_size_;
    std::vector<cache_slot> slots_;
    std::map<block_number, std::uint32_t> index_;
    std::uint64_t access_count_ = 0;
};
