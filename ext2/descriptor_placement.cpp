/*
 * Computes where a descriptor block lies from the volume's geometry, asking whether a meta_bg
 * group begins with a superblock copy that pushes the block one further on.
 */
#include "ext2/descriptor_placement.h"

namespace {

// n must not be 0, which would divide without end; group 0 is answered before this is called. For
// 45 and base 3 it goes 15, 5 and stops, so the answer is no.
bool is_power_of(std::uint32_t n, std::uint32_t base) noexcept {
    while (n % base == 0) n /= base;
    return n == 1;
}

}  // namespace

bool group_has_superblock(std::uint32_t g, const descriptor_placement& placement) noexcept {
    if (g == 0) return true;
    if (placement.sparse_super2) return g == placement.backup_bgs[0] || g == placement.backup_bgs[1];
    if (g == 1 || !placement.sparse_super) return true;
    if (g % 2 == 0) return false;
    return is_power_of(g, 3) || is_power_of(g, 5) || is_power_of(g, 7);
}

std::uint64_t descriptor_block_location(std::uint32_t i, const descriptor_placement& placement) noexcept {
    const std::uint64_t first = placement.first_data_block;
    const std::uint64_t after_superblock = placement.superblock_block.value_or(placement.first_data_block) + 1;
    if (!placement.meta_bg || i < placement.first_meta_bg) return after_superblock + i;
    // Descriptor block i describes groups i * per-block on, and lies in the first of them.
    const std::uint64_t group = std::uint64_t{i} * placement.descriptors_per_block;
    if (group == 0) return after_superblock;
    const std::uint64_t start = first + group * placement.blocks_per_group;
    // The superblock rule takes a 32-bit group number; a larger one would be cut down to some
    // other group.
    if (group > 0xFFFFFFFFu) return start;
    return start + (group_has_superblock(static_cast<std::uint32_t>(group), placement) ? 1 : 0);
}
