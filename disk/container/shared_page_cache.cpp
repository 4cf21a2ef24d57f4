/*
 * Adds a fresh page to its shard, dropping the earliest added until it fits; a page larger than
 * the shard's share is still kept, alone.
 */
#include "disk/container/shared_page_cache.h"

namespace container {

// Needs s.mutex held and a key not yet in pages; get ensures both.
void shared_page_cache::keep(shard& s, std::uint64_t key, const page& made) {
    while (!s.order.empty() && s.held + made->size() > shard_capacity_) {
        const auto oldest = s.pages.find(s.order.front());
        s.held -= oldest->second->size();
        s.pages.erase(oldest);
        s.order.pop_front();
    }
    s.held += made->size();
    s.order.push_back(key);
    s.pages.emplace(key, made);
}

}  // namespace container
