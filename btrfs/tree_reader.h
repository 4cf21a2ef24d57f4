// tree_reader: the volume's trees, walked by key, their blocks checked and read
// from another copy when one fails.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "btrfs/logical_reader.h"
#include "btrfs/tree_node.h"

namespace btrfs {

struct tree_root {
    std::uint64_t bytenr = 0;
    std::uint8_t level = 0;
    std::uint64_t generation = 0;
};

// An item found in a tree, its bytes copied out.
struct found_item {
    key k;
    std::vector<std::uint8_t> data;
};

class tree_reader {
public:
    tree_reader(const superblock& super, const logical_reader& reader) : super_(super), reader_(reader) {}

    // Calls visit for every item with min <= key <= max, in key order, until it returns false.
    void visit(const tree_root& root, const key& min, const key& max,
               const std::function<bool(const key&, const std::uint8_t*, std::uint32_t)>& visit) const;
    // The item of the greatest key <= target; none when every key is greater.
    std::optional<found_item> last_at_or_before(const tree_root& root, const key& target) const;
    std::optional<found_item> find(const tree_root& root, const key& target) const;

private:
    using node_ptr = std::shared_ptr<const tree_node>;
    // A child must start at its pointer's key and end before the next pointer's
    // (limit), so no block is reached twice in one walk.
    node_ptr node(std::uint64_t logical, int level, std::uint64_t generation, const key* first,
                  const key* limit) const;
    bool visit_node(const node_ptr& n, const key* limit, const key& min, const key& max,
                    const std::function<bool(const key&, const std::uint8_t*, std::uint32_t)>& visit) const;

    const superblock& super_;
    const logical_reader& reader_;
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::uint64_t, node_ptr> cache_;
};

}  // namespace btrfs
