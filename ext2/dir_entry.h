// dir_entry: one browsable item, as the views hand it to the copy engine and the
// property sheets, and as the copy engine keeps its list.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ext2/inode_extra.h"
#include "ext2/inode_image.h"
#include "volume/item_kind.h"

struct dir_entry {
    std::int32_t partition_index = 0;
    const char* type_name = nullptr;
    std::uint32_t inode_number = 0;
    inode_image inode{};
    // Sizes and times beyond the image's 32-bit fields; take them through
    // full_size and full_mtime (ext2/inode_extra.h), never from the image alone.
    inode_extra extra{};
    item_kind kind = item_kind::unknown;
    // Views: the display name. Copy engine: the path relative to the target
    // folder, components joined by '\', as the names stand on the volume.
    std::string name;
    std::string location;
};
