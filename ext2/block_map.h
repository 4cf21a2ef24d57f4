// block_map: the logical-to-physical block mapping of one inode through its
// direct block numbers and its single, double and triple index blocks.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "disk/block_number.h"
#include "ext2/inode_extra.h"
#include "ext2/inode_image.h"
#include "ext2/inode_fields.h"

class ext2_volume;

enum class block_level { direct, single, double_index, triple, beyond };

// Where a logical block's number is found: the level and the entry to take at
// each step down (entries[0] first). Pure arithmetic, no reading.
struct block_path {
    block_level level = block_level::beyond;
    std::array<std::uint32_t, 3> entries{};
};

block_path block_path_of(std::uint32_t logical, std::uint32_t pointers_per_block) noexcept;

class block_map {
public:
    explicit block_map(ext2_volume& volume);
    block_map(const block_map&) = delete;
    block_map& operator=(const block_map&) = delete;

    // Starts over on the block numbers of this inode; every index buffer is dropped.
    void assign(const inode_image& inode);

    // The physical block of the logical block, 0 for a hole. Loads the index
    // blocks on the way through the cache. A zero index pointer makes its whole
    // range a hole. Throws ext2fs::ext2fs_error for an index block outside the
    // volume or one that cannot be read.
    block_number map_block(std::uint32_t logical);

    // The first logical block from logical on, below limit, that may be mapped:
    // zero pointers at any level are passed over as a whole, entries of a
    // loaded index block one by one. limit when all of them are holes. Throws
    // as map_block.
    std::uint64_t hole_end(std::uint32_t logical, std::uint64_t limit);

    // How many of the blocks after logical, at most limit, lie one after
    // another on the device after physical, logical's block as map_block gave
    // it: read from the index block that lookup ended in, nothing loaded.
    std::uint32_t contiguous_after(std::uint32_t logical, block_number physical, std::uint32_t limit) const noexcept;

    std::uint32_t pointers_per_block() const noexcept { return pointers_per_block_; }

private:
    struct index_buffer {
        std::vector<std::uint8_t> bytes;
        bool loaded = false;
    };

    void load(index_buffer& buffer, std::uint32_t block);
    std::uint32_t entry(const index_buffer& buffer, std::uint32_t i) const noexcept;
    std::uint32_t look_up(std::uint32_t logical);
    // Blocks from logical on that a zero pointer above the last level makes
    // holes; 0 when logical goes down to an entry of its last level.
    std::uint64_t zero_span(std::uint32_t logical);
    void remember(const index_buffer& buffer, std::uint32_t logical, std::uint32_t i) noexcept;

    ext2_volume& volume_;
    std::array<std::uint32_t, inode_block_count> i_block_{};
    std::uint32_t pointers_per_block_;

    index_buffer single_;
    index_buffer double_level1_;
    index_buffer double_level2_;
    std::int64_t double_level2_index_ = -1;
    index_buffer triple_level1_;
    index_buffer triple_level2_;
    index_buffer triple_level3_;
    std::int64_t triple_level2_index_ = -1;
    std::int64_t triple_level3_index_ = -1;

    // The index block the last lookup ended in: the logical blocks it maps
    // from first on, answered without walking the levels again. None while
    // count is 0.
    const std::uint8_t* last_entries_ = nullptr;
    std::uint32_t last_first_ = 0;
    std::uint32_t last_count_ = 0;
};
