/*
 * Works out the inclusive range of blocks a group's metadata may occupy, then holds the two bitmap
 * blocks and the inode table read from the raw descriptor against it. The tests run in that order
 * and the first failure is returned as text, so later faults of the same descriptor go unreported.
 */
#include "ext2/descriptor_bounds.h"

#include <algorithm>

#include "base/little_endian.h"

namespace {

// The high half is loaded only for descriptors of 64 bytes or more, so a 32-byte one is never read
// past its end.
std::uint64_t field(const std::uint8_t* descriptor, std::uint32_t descriptor_size, std::uint32_t low,
                    std::uint32_t high) {
    const std::uint64_t value = load_le32(descriptor + low);
    return descriptor_size >= 64 ? value | std::uint64_t{load_le32(descriptor + high)} << 32 : value;
}

}  // namespace

std::string descriptor_bounds_fault(const std::uint8_t* descriptor, std::uint32_t descriptor_size, std::uint32_t group,
                                    const group_bounds& bounds) {
    std::uint64_t first = bounds.first_data_block;
    std::uint64_t last = bounds.blocks_count - 1;
    if (!bounds.anywhere_in_volume) {
        first = bounds.first_data_block + std::uint64_t{group} * bounds.blocks_per_group;
        // With first data block 1 and 8192 blocks per group, group 1 spans 8193 to 16384; the
        // minimum shortens a last group that the volume's end cuts off.
        last = std::min(last, first + bounds.blocks_per_group - 1);
    }
    const std::string range = " lies outside blocks " + std::to_string(first) + " to " + std::to_string(last);
    const std::string of_group = " of group " + std::to_string(group);

    const std::uint64_t block_bitmap = field(descriptor, descriptor_size, 0, 32);
    if (block_bitmap < first || block_bitmap > last)
        return "the block bitmap" + of_group + " (block " + std::to_string(block_bitmap) + ")" + range;
    const std::uint64_t inode_bitmap = field(descriptor, descriptor_size, 4, 36);
    if (inode_bitmap < first || inode_bitmap > last)
        return "the inode bitmap" + of_group + " (block " + std::to_string(inode_bitmap) + ")" + range;
    const std::uint64_t table = field(descriptor, descriptor_size, 8, 40);
    const std::uint64_t table_last = table + bounds.inode_table_blocks - 1;
    // Testing the start against last as well catches a start so large that adding the table length
    // wraps round to a small number.
    if (table < first || table > last || table_last > last)
        return "the inode table" + of_group + " (blocks " + std::to_string(table) + " to " +
               std::to_string(table_last) + ")" + range;
    return "";
}
