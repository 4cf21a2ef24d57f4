// table_cache: pages of an image's tables (or decompressed grains), each read once
// and kept while there is room; the oldest go first, so memory stays bounded
// however large the disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

namespace container {

class table_cache {
public:
    using loader = std::function<std::vector<std::uint8_t>()>;

    explicit table_cache(std::size_t capacity_bytes) : capacity_(capacity_bytes) {}

    // The page kept under key, or the one load gives, kept from now on.
    const std::vector<std::uint8_t>& get(std::uint64_t key, const loader& load);

private:
    std::size_t capacity_;
    std::size_t held_ = 0;
    std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> pages_;
    std::deque<std::uint64_t> order_;
};

}  // namespace container
