// dir_entry: one browsable item, as the views hand it to the copy engine and the
// property sheets, and as the copy engine keeps its list.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ext2/item_kind.h"

inline constexpr std::uint32_t inode_image_size = 128;
using inode_image = std::array<std::uint8_t, inode_image_size>;

struct dir_entry {
    std::uint8_t loaded = 0;
    std::int32_t partition_index = 0;
    const char* type_name = nullptr;
    std::uint32_t inode_number = 0;
    inode_image inode{};
    item_kind kind = item_kind::unknown;
    // Views: the display name. Copy engine: the path relative to the target
    // folder, components joined by '\', as the names stand on the volume.
    std::string name;
    std::string location;
};
