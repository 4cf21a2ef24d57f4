// The GPT partition types the drive knows by name, and which of them may hold
// an ext2 volume: the discoverable Linux data types (root and /usr for each
// architecture, home, srv, var, tmp, extended boot, reserved: what installers
// and image builders write) always do; swap, LVM, RAID and encrypted containers
// never (a volume manager reads those); any other type does when its partition
// starts with an ext2 superblock.
#pragma once
#include <cstddef>
#include <span>

#include "disk/gpt_layout.h"

enum class gpt_type_use {
    linux_data,     // a candidate, whatever its bytes
    if_ext2_magic,  // a candidate when the superblock's magic is there
    never,          // holds something else than a file system
};

struct gpt_partition_type {
    gpt_guid guid;
    const char* name;
    gpt_type_use use;
};

// Every named type, Linux data types first.
std::span<const gpt_partition_type> gpt_partition_types() noexcept;

// The row of the type, or none for a type without a name here.
const gpt_partition_type* find_gpt_type(const gpt_guid& type) noexcept;

// What a partition of the type is taken for; unnamed non-empty types are
// if_ext2_magic, the empty type never.
gpt_type_use use_of_gpt_type(const gpt_guid& type) noexcept;
