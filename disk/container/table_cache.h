// table_cache: pages of an image's tables (or decompressed grains), each read once
// and kept while there is room; the oldest go first, so memory stays bounded
// however large the disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace container {

class table_cache {
public:
    explicit table_cache(std::size_t capacity_bytes) : capacity_(capacity_bytes) {}

    // The page kept under key, or the one load() gives, kept from now on. A
    // template, so that a hit costs one lookup and nothing is allocated.
    template <class Load>
    const std::vector<std::uint8_t>& get(std::uint64_t key, Load&& load) {
        if (key == last_key_ && last_) return *last_;
        const auto found = pages_.find(key);
        const std::vector<std::uint8_t>& page = found != pages_.end() ? found->second : keep(key, load());
        last_key_ = key;
        last_ = &page;
        return page;
    }

private:
    const std::vector<std::uint8_t>& keep(std::uint64_t key, std::vector<std::uint8_t> page);

    std::size_t capacity_;
    std::size_t held_ = 0;
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> pages_;
    std::deque<std::uint64_t> order_;
    std::uint64_t last_key_ = 0;
    const std::vector<std::uint8_t>* last_ = nullptr;  // the page asked for last
};

}  // namespace container
