/*
 * Evicts pages in the order they were stored, not last used, until the new one fits. A page larger
 * than the capacity empties the cache and is still kept.
 */
#include "disk/container/table_cache.h"

namespace container {

const std::vector<std::uint8_t>& table_cache::keep(std::uint64_t key, std::vector<std::uint8_t> page) {
    // Eviction may free the page last_ points to.
    last_ = nullptr;
    while (!order_.empty() && held_ + page.size() > capacity_) {
        const auto oldest = pages_.find(order_.front());
        held_ -= oldest->second.size();
        pages_.erase(oldest);
        order_.pop_front();
    }
    held_ += page.size();
    order_.push_back(key);
    return pages_.emplace(key, std::move(page)).first->second;
}

}  // namespace container
