// volume_capabilities: what a mounted volume is read with, decided once when it
// mounts; the readers ask these, never the program's mode.
#pragma once
#include "base/program_mode.h"

struct volume_capabilities {
    // The feature flags: unreadable ones refused by name, a journal needing
    // recovery warned of, descriptors placed by meta_bg and widened by 64bit.
    bool features = false;
    // Inode records of any power of two up to the block size, with the extra
    // fields beyond the first 128 bytes (i_size_high, extra times).
    bool wide_inodes = false;
    // Extents and inline data beside block maps; a size refused beyond what its
    // layout can map.
    bool content_layouts = false;
    // Block numbers reckoned in 64 bits, never wrapped to 32.
    bool wide_block_numbers = false;
    // Blocks and inodes per group bounded by one bitmap block.
    bool group_bounds = false;
    // Metadata checksums verified as they are read, and a volume refused where
    // Linux refuses to mount it: a root that is not a directory with a size,
    // descriptors placing their tables outside the blocks they may use.
    bool verified_metadata = false;
    // Directory record lengths as the kernel reads them: 0 and 0xFFFF in a
    // 64 KiB block stand for the whole block.
    bool whole_block_records = false;

    friend bool operator==(const volume_capabilities&, const volume_capabilities&) = default;
};

// Classic reads plain ext2 only; modern reads all of the above.
constexpr volume_capabilities capabilities_for(program_mode mode) noexcept {
    const bool modern = mode == program_mode::modern;
    return {modern, modern, modern, modern, modern, modern, modern};
}
