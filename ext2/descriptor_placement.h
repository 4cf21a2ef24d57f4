// Where the group descriptor blocks of a volume lie: one table after the
// superblock, or with meta_bg one block at the start of each group of groups.
// Pure arithmetic, no reading.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

struct descriptor_placement {
    std::uint32_t first_data_block = 0;
    // The superblock's own block when it is not the first data block: block 1
    // of a 1 KiB volume whose bigalloc makes the first data block 0.
    std::optional<std::uint32_t> superblock_block;
    std::uint32_t blocks_per_group = 0;
    std::uint32_t descriptors_per_block = 0;
    bool meta_bg = false;
    std::uint32_t first_meta_bg = 0;  // table blocks before this one follow the superblock
    bool sparse_super = false;
    bool sparse_super2 = false;
    std::array<std::uint32_t, 2> backup_bgs{};  // the groups with backups under sparse_super2
};

// Whether group g starts with a copy of the superblock (and, outside meta_bg,
// of the descriptor table).
bool group_has_superblock(std::uint32_t g, const descriptor_placement& placement) noexcept;

// The block that holds descriptor block i (64-bit: a damaged superblock can
// place it past any 32-bit number).
std::uint64_t descriptor_block_location(std::uint32_t i, const descriptor_placement& placement) noexcept;
