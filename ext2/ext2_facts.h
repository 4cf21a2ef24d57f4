// ext2_facts: what an ext2 superblock says of its volume, in the neutral facts.
#pragma once
#include "ext2/superblock_fields.h"
#include "volume/volume_facts.h"

// The kind by the features in use as blkid names it ("ext2", "ext3", "ext4"),
// label, UUID, block size, size and free space; from a superblock that
// mounted, so its block size field is sane. Nothing in verified.
volume_facts ext2_facts_of(const superblock_image& superblock);
