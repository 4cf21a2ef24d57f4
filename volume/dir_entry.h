// dir_entry: one browsable item, as the views hand it to the copy engine and the
// property sheets, and as the copy engine keeps its list.
#pragma once
#include <cstdint>
#include <string>

#include "volume/item_kind.h"
#include "volume/volume_item.h"

struct dir_entry {
    std::int32_t partition_index = 0;
    const char* type_name = nullptr;
    // The item as its volume lists it; a partition's is its root folder's.
    volume_item item;
    // As the views show it: a partition is item_kind::partition, whatever its root.
    item_kind kind = item_kind::unknown;
    // Views: the display name. Copy engine: the path relative to the target
    // folder, components joined by '\', as the names stand on the volume.
    std::string name;
    std::string location;
};
