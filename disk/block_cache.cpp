/*
 * Keeps blocks in a fixed set of slots, with a map from block number to slot index. A lookup that
 * misses takes over the slot with the lowest score, and the caller then fills the returned buffer.
 * Slots and map change together, so a slot marked no_block has no map entry.
 */
#include "disk/block_cache.h"

block_cache::block_cache(std::uint32_t block_size, std::uint32_t slot_count)
    : block_size_(block_size), slots_(slot_count) {}

bool block_cache::contains(block_number b) const { return index_.count(b) != 0; }

std::uint8_t* block_cache::get(block_number b) {
    ++access_count_;
    std::uint32_t used;
    if (auto found = index_.find(b); found != index_.end()) {
        used = found->second;
    } else {
        used = choose_victim();
        index_.emplace(b, used);
    }
    cache_slot& slot = slots_[used];
    if (!slot.buffer) slot.buffer = std::make_unique<std::uint8_t[]>(block_size_);
    slot.key = b;
    slot.stamp = access_count_;
    // A use adds 40 and each miss takes 1 from every slot, so a block used once is back at 0 after
    // 40 further misses.
    slot.score += 40;
    return slot.buffer.get();
}

void block_cache::discard(block_number b) {
    const auto found = index_.find(b);
    if (found == index_.end()) return;
    cache_slot& slot = slots_[found->second];
    slot.key = no_block;
    slot.stamp = 0;
    slot.score = 0;
    index_.erase(found);
}

std::uint32_t block_cache::choose_victim() {
    std::uint32_t candidate = 0;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        cache_slot& slot = slots_[i];
        slot.score -= 1;
        const cache_slot& best = slots_[candidate];
        // Equal scores go to the older stamp; an empty slot has stamp 0 and so wins the tie.
        if (slot.score < best.score || (slot.score == best.score && slot.stamp < best.stamp)) candidate = i;
    }
    cache_slot& victim = slots_[candidate];
    if (victim.key != no_block) index_.erase(victim.key);
    victim.key = no_block;
    victim.stamp = 0;
    victim.score = 0;
    return candidate;
}
