// volume_options: how a volume is read, chosen by the front end and handed to
// the mount with the partition.
#pragma once
#include "base/program_mode.h"

struct volume_options {
    // Classic reads ext2 with 128-byte inodes and block maps only; modern also
    // reads ext3 and ext4 (extents, 64-bit descriptors, inline data, wider
    // inodes, sizes and times), and refuses what it cannot read by name.
    program_mode mode = program_mode::classic;
};
