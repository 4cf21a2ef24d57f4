// shared_page_cache: pages of an image's tables, or its inflated clusters, for
// readers on several threads at once. Each page is made once however many
// readers ask for it together, made outside the cache's locks (so inflating
// runs in parallel), and kept while there is room, the oldest going first.
#pragma once
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace container {

class shared_page_cache {
public:
    // Held by a reader while it reads from the page; a page dropped from the
    // cache meanwhile stays alive for it.
    using page = std::shared_ptr<const std::vector<std::uint8_t>>;

    explicit shared_page_cache(std::size_t capacity_bytes) : shard_capacity_(capacity_bytes / shard_count) {}

    // The page kept under key, or the one load() gives. A reader that asks
    // while another makes the same page waits for it. What load throws passes
    // through, and the page is not kept.
    template <class Load>
    page get(std::uint64_t key, Load&& load) {
        shard& s = shard_of(key);
        std::unique_lock lock(s.mutex);
        for (;;) {
            if (const auto found = s.pages.find(key); found != s.pages.end()) return found->second;
            if (!s.loading.contains(key)) break;
            s.made.wait(lock);
        }
        s.loading.insert(key);
        lock.unlock();
        page made;
        try {
            made = std::make_shared<const std::vector<std::uint8_t>>(load());
        } catch (...) {
            lock.lock();
            s.loading.erase(key);
            s.made.notify_all();
            throw;
        }
        lock.lock();
        s.loading.erase(key);
        keep(s, key, made);
        s.made.notify_all();
        return made;
    }

private:
    static constexpr std::size_t shard_count = 16;

    struct shard {
        std::mutex mutex;
        std::condition_variable made;
        std::unordered_map<std::uint64_t, page> pages;
        std::unordered_set<std::uint64_t> loading;
        std::deque<std::uint64_t> order;
        std::size_t held = 0;
    };

    // Keys are often multiples of a cluster size: mixed, so every shard is used.
    shard& shard_of(std::uint64_t key) noexcept {
        return shards_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 60) % shard_count];
    }
    void keep(shard& s, std::uint64_t key, const page& made);

    std::size_t shard_capacity_;
    std::array<shard, shard_count> shards_;
};

}  // namespace container
