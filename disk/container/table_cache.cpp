#include "disk/container/table_cache.h"

namespace container {

const std::vector<std::uint8_t>& table_cache::get(std::uint64_t key, const loader& load) {
    if (const auto found = pages_.find(key); found != pages_.end()) return found->second;
    std::vector<std::uint8_t> page = load();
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
