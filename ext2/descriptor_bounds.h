// descriptor_bounds: whether a group descriptor places its group's bitmaps and
// inode table inside the blocks they may use, as a mount checks before it
// trusts the descriptors. No reading here.
#pragma once
#include <cstdint>
#include <string>

struct group_bounds {
    std::uint64_t first_data_block = 0;
    std::uint64_t blocks_per_group = 0;
    std::uint64_t blocks_count = 0;
    std::uint32_t inode_table_blocks = 0;  // per group
    // flex_bg (and bigalloc) let a group's tables lie anywhere in the volume;
    // otherwise they lie in the group itself.
    bool anywhere_in_volume = false;
};

// The fault in words ("the inode table of group 3 (blocks 9000 to 9511) lies
// outside blocks 8193 to 16384"), or "" for a descriptor that places them well.
// descriptor_size decides whether the high halves (64 bytes and more) count.
std::string descriptor_bounds_fault(const std::uint8_t* descriptor, std::uint32_t descriptor_size, std::uint32_t group,
                                    const group_bounds& bounds);
