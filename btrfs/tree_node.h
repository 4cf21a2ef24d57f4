// tree_node: one checked block of a Btrfs tree, a leaf of items or a node of
// pointers to the blocks below.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "btrfs/btrfs_format.h"
#include "btrfs/superblock.h"

namespace btrfs {

struct leaf_item {
    key k;
    std::uint32_t offset = 0;  // from the end of the header
    std::uint32_t size = 0;
};

struct key_pointer {
    key k;
    std::uint64_t blockptr = 0;
    std::uint64_t generation = 0;
};

class tree_node {
public:
    // Checks checksum, header and item bounds; the reason in `why` when refused.
    static bool decode(std::vector<std::uint8_t> bytes, std::uint64_t logical, const superblock& super,
                       tree_node& node, std::string& why);

    std::uint8_t level() const { return level_; }
    std::uint64_t generation() const { return generation_; }
    std::uint64_t owner() const { return owner_; }
    std::uint32_t count() const { return count_; }
    key key_at(std::uint32_t i) const;

    // Leaves only.
    leaf_item item(std::uint32_t i) const;
    const std::uint8_t* data(const leaf_item& item) const { return bytes_.data() + header_size + item.offset; }
    // Nodes only.
    key_pointer pointer(std::uint32_t i) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::uint8_t level_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t owner_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace btrfs
