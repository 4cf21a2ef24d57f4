// ext2_item: an inode of an ext2 volume as the neutral item the rest of the
// program browses.
#pragma once
#include <cstdint>
#include <string>

#include "ext2/inode_extra.h"
#include "ext2/inode_image.h"
#include "volume/volume_item.h"

// The sizes and times as full_size and its kin give them (so 32-bit ones on a
// classic volume), the nanoseconds from the extra fields.
volume_item ext2_item(std::uint32_t inode_number, const inode_image& inode, const inode_extra& extra,
                      std::string name);

// The inode number an item of an ext2 volume stands for.
inline std::uint32_t ext2_inode_of(item_id id) noexcept { return static_cast<std::uint32_t>(id.low); }
