// volume_details: what a volume's superblock says of it for its property page:
// the file system's name, label, UUID, block size, size and free space.
#pragma once
#include <cstdint>
#include <string>

#include "ext2/superblock_fields.h"

struct volume_details {
    // "ext2", "ext3" or "ext4", by the features in use, as blkid names them.
    std::string file_system;
    // s_volume_name up to its first NUL; its bytes as they are.
    std::string label;
    // "8-4-4-4-12" lowercase hex digits.
    std::string uuid;
    std::uint32_t block_size = 0;
    std::uint64_t size_bytes = 0;
    std::uint64_t free_bytes = 0;
};

// From a superblock that mounted: its block size field is known to be sane.
volume_details volume_details_of(const superblock_image& superblock);
