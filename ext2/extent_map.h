// extent_map: the logical-to-physical block mapping of an inode through its
// extent tree, the root in i_block and the nodes below it in blocks.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "disk/block_number.h"
#include "ext2/extent_node.h"
#include "ext2/inode_number.h"
#include "ext2/inode_image.h"

class ext2_volume;

class extent_map {
public:
    // Checks the root of the tree in the inode's i_block; throws
    // ext2fs::ext2fs_error for a damaged one.
    extent_map(ext2_volume& volume, inode_number n, const inode_image& inode);
    extent_map(const extent_map&) = delete;
    extent_map& operator=(const extent_map&) = delete;

    // The physical block of the logical block; 0 for a hole and for a block of
    // an uninitialised extent, which both read as zeros. Nodes below the root
    // are read through the cache and checked before use; throws
    // ext2fs::ext2fs_error for a damaged node or one that cannot be read.
    block_number map_block(std::uint32_t logical);

    // The first logical block from logical on, below limit, that may be
    // mapped; uninitialised extents count as holes. Throws as map_block.
    std::uint64_t hole_end(std::uint32_t logical, std::uint64_t limit);

private:
    // A run of logical blocks with one answer: mapped from physical on, or zeros.
    struct known_run {
        std::uint64_t first = 0;
        std::uint64_t end = 0;  // none known while end <= first
        std::uint64_t physical = 0;
        bool zeros = true;
    };
    struct loaded_node {
        std::uint64_t block = 0;  // 0: nothing loaded
        std::vector<std::uint8_t> bytes;
    };

    void look_up(std::uint32_t logical);
    const std::uint8_t* node_below(std::uint32_t level, std::uint64_t block, int depth);
    [[noreturn]] void damaged(std::uint64_t block, extent_damage damage) const;

    ext2_volume& volume_;
    inode_number inode_;
    bool checksummed_ = false;  // nodes below the root carry a checksum
    std::uint32_t checksum_seed_ = 0;
    std::array<std::uint8_t, extent_root_size> root_{};
    std::vector<loaded_node> path_;  // path_[d]: the node d levels below the root
    known_run run_;
};
