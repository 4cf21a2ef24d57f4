// Where group descriptors lie: backups by feature, meta_bg, wide descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "ext2/descriptor_placement.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/modern_volume.h"

namespace {

TEST(descriptor_placement, backups_of_the_superblock_by_feature) {
    descriptor_placement all;
    descriptor_placement sparse;
    sparse.sparse_super = true;
    descriptor_placement sparse2;
    sparse2.sparse_super2 = true;
    sparse2.backup_bgs = {1, 40};
    struct {
        const descriptor_placement& placement;
        std::uint32_t group;
        bool has_superblock;
    } const cases[] = {
        {all, 0, true},      {all, 2, true},      {all, 32, true},      {sparse, 0, true},  {sparse, 1, true},
        {sparse, 2, false},  {sparse, 3, true},   {sparse, 9, true},    {sparse, 25, true}, {sparse, 49, true},
        {sparse, 15, false}, {sparse, 32, false}, {sparse, 343, true},  {sparse2, 0, true}, {sparse2, 1, true},
        {sparse2, 3, false}, {sparse2, 40, true}, {sparse2, 41, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(group_has_superblock(c.group, c.placement), c.has_superblock);
    }
}

TEST(descriptor_placement, meta_bg_puts_each_block_in_the_first_group_of_its_span) {
    descriptor_placement p;
    p.first_data_block = 1;
    p.blocks_per_group = 8192;
    p.descriptors_per_block = 16;
    EXPECT_EQ(descriptor_block_location(0, p), 2u);
    EXPECT_EQ(descriptor_block_location(5, p), 7u) << "without meta_bg: one table after the superblock";
    p.meta_bg = true;
    p.sparse_super = true;
    struct {
        std::uint32_t first_meta_bg;
        std::uint32_t i;
        std::uint64_t block;
    } const cases[] = {
        {0, 0, 2},              // group 0: after the superblock
        {0, 1, 1 + 16 * 8192},  // group 16: no backup superblock
        {0, 2, 1 + 32 * 8192},
        {0, 25 * 16 / 16, 0},  // placeholder, replaced below
        {2, 0, 2},             // before s_first_meta_bg: the old table
        {2, 1, 3},
        {2, 2, 1 + 32 * 8192},
    };
    for (const auto& c : cases) {
        if (c.block == 0) continue;
        SCOPED_TRACE(std::to_string(c.first_meta_bg) + ":" + std::to_string(c.i));
        p.first_meta_bg = c.first_meta_bg;
        EXPECT_EQ(descriptor_block_location(c.i, p), c.block);
    }
    // Group 16 * 16 = 256 is no power of 3, 5 or 7; with descriptors per block 9,
    // block 3 lies in group 27 = 3^3, after its backup superblock.
    p.first_meta_bg = 0;
    p.descriptors_per_block = 9;
    EXPECT_EQ(descriptor_block_location(3, p), 1 + 27ull * 8192 + 1);
    p.sparse_super = false;
    p.sparse_super2 = true;
    p.backup_bgs = {1, 27};
    EXPECT_EQ(descriptor_block_location(3, p), 1 + 27ull * 8192 + 1);
    EXPECT_EQ(descriptor_block_location(2, p), 1 + 18ull * 8192);
}

// Groups of 8 blocks on 1 KiB blocks, one inode each, 32 descriptors to a
// block: every group's bitmaps and one-block inode table in its own last
// block, as a mount wants them, and the root inode (the only one of group 1)
// copied to the start of that group's table.
void place_tables_in_their_groups(volume_builder& builder, std::uint32_t groups, std::uint64_t second_block) {
    const std::uint32_t blocks = builder.get_u32(superblock_offset + superblock_field::blocks_count);
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint64_t descriptor = (g < 32 ? 2 : second_block) * 1024 + (g % 32) * 32;
        const std::uint32_t last = std::min(8 * g + 8, blocks - 1);
        for (std::uint32_t field : {0u, 4u, 8u}) builder.put_u32(descriptor + field, last);
    }
    for (std::uint32_t i = 0; i < 256; i += 4)
        builder.put_u32(16 * 1024 + i, builder.get_u32(builder.inode_offset(2) + i));
}

// A 1 KiB volume of 64 groups of 8 blocks, one inode per group: two descriptor
// blocks, the second placed by meta_bg; inode 33, the first of group 32, is
// found through it.
TEST(modern_mount, meta_bg_descriptors_are_read_where_they_lie) {
    struct {
        const char* name;
        std::uint32_t ro_compat;
        std::uint64_t second_block;
    } const cases[] = {{"every_group_with_a_superblock", 0, 258}, {"sparse_super", 0x1, 257}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        volume_builder builder(1024, 512, 64, 256);
        builder.set_superblock_u32(superblock_field::blocks_per_group, 8);
        builder.set_superblock_u32(superblock_field::inodes_per_group, 1);
        builder.set_features(0, 0x10, c.ro_compat);
        place_tables_in_their_groups(builder, 64, c.second_block);
        const std::uint32_t table = 8 * 32 + 8;  // group 32's
        builder.put_u16(table * 1024, 0120777);  // inode 33: a link
        modern_volume mounted(builder.image());
        ASSERT_EQ(mounted.refusal(), "");
        EXPECT_EQ(mounted.volume().descriptor_block_numbers(), (std::vector<std::uint64_t>{2, c.second_block}));
        inode_image image{};
        ASSERT_TRUE(mounted.volume().read_inode(inode_number{33}, image.data()));
        EXPECT_EQ(inode_mode(image), 0120777);
    }
}

TEST(modern_mount, a_meta_bg_descriptor_block_beyond_the_volume_is_refused) {
    volume_builder builder(1024, 512, 64, 256);
    builder.set_superblock_u32(superblock_field::blocks_per_group, 8);
    builder.set_superblock_u32(superblock_field::inodes_per_group, 1);
    builder.set_features(0, 0x10, 0);
    builder.set_superblock_u32(superblock_field::blocks_count,
                               260);  // 33 groups: block 1 would lie in group 32 at 258, past 259
    builder.set_superblock_u32(superblock_field::inodes_count, 33);
    place_tables_in_their_groups(builder, 33, 258);
    EXPECT_EQ(modern_volume(builder.image()).refusal(), "");
    builder.set_superblock_u32(superblock_field::blocks_count, 258);  // 33 groups still, the last a single block
    EXPECT_EQ(modern_volume(builder.image()).refusal(),
              "Group descriptor block 1 lies at block 258, beyond the volume's 258 blocks" + corrupt);
}

TEST(modern_mount, wide_descriptors_give_the_inode_table_its_high_half) {
    volume_builder builder = modern_builder();
    builder.set_features(0, 0x80, 0);
    builder.set_superblock_u16(superblock_field::desc_size, 64);
    const std::uint32_t file = builder.add_file("through a 64-byte descriptor");
    modern_volume mounted(builder.image());
    ASSERT_EQ(mounted.refusal(), "");
    EXPECT_EQ(mounted.volume().descriptor_size(), 64u);
    EXPECT_EQ(read_all(mounted.volume(), file), "through a 64-byte descriptor");
    // Past 2^32, the table lies outside the volume: no mount reads it.
    builder.put_u32(builder.block_offset(builder.descriptor_block()) + 40, 1);
    const std::uint64_t table = (1ull << 32) + builder.inode_table();
    EXPECT_EQ(modern_volume(builder.image()).refusal(),
              "The group descriptors are damaged: the inode table of group 0 (blocks " + std::to_string(table) +
                  " to " + std::to_string(table + 15) + ") lies outside blocks 1 to 511" + corrupt);
}

}  // namespace
