// Mounting: the superblock checks in their order, the refusals of damaged
// geometry, and where the descriptors are read from.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "ext2/ext2_volume.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_builder.h"

namespace {

// Builds small ext2 images in memory, changes chosen superblock fields and checks either the exact
// refusal text or the geometry that a successful mount derives. The refusal tests go through
// mount_outcome, which turns a mount into a string, so success and failure compare the same way.
// The geometry tests mount through mounted_memory_volume and then look at its device, partition
// and volume. A builder is edited first and its image taken afterwards, because the image is what
// gets mounted.
const std::string corrupt = ", may be your filesystem corrupt.";

// What mounting the image says: "" when it mounts.
std::string mount_outcome(const std::vector<std::uint8_t>& image,
                          const std::function<void(memory_device&)>& prepare = {}) {
    try {
        memory_device device(image);
        // The hook runs after the device exists but before the disk is opened, so read failures
        // set up here are already in force when the superblock is fetched.
        if (prepare) prepare(device);
        physical_disk disk(device, &ext2_volume::mount, program_mode::classic);
        // Refusals leave as exceptions. The handler below takes ext2fs_error and nothing else, so
        // an exception of an unrelated type fails the test instead of passing for a refusal text.
        disk.open(drive_number{0});
        return "";
    } catch (const ext2fs::ext2fs_error& e) {
        return e.what();
    }
}

// One row of the table: damage edits a fresh builder before its image is taken, and expected must
// match the whole message, suffix included.
struct refusal_case {
    const char* name;
    std::function<void(volume_builder&)> damage;
    std::string expected;  // what() of the refusal, "" for a volume that mounts
};

class mount_checks : public ::testing::TestWithParam<refusal_case> {};

TEST_P(mount_checks, refuse_or_mount_as_expected) {
    volume_builder builder;
    GetParam().damage(builder);
    EXPECT_EQ(mount_outcome(builder.image()), GetParam().expected);
}

// These rows are built during static initialisation and append corrupt, so that string has to stay
// defined above them in this file. When a row sets two faults, the expected text shows which check
// comes first.
const refusal_case refusal_cases[] = {
    {"valid", [](volume_builder&) {}, ""},
    {"bad_magic", [](volume_builder& b) { b.put_u8(superblock_offset + superblock_field::magic, 0x52); },
     "Can't find an ext2 filesystem." + corrupt},
    {"magic_bytes_swapped", [](volume_builder& b) { b.put_u16(superblock_offset + superblock_field::magic, 0x53EF); },
     "Can't find an ext2 filesystem." + corrupt},
    {"inode_size_256", [](volume_builder& b) { b.set_superblock_u16(superblock_field::inode_size, 256); },
     "EXT2-fs: unsupported inode size." + corrupt},
    {"magic_checked_before_inode_size",
     [](volume_builder& b) {
         // Both faults are present at once. The expected text is the one for the magic number,
         // which pins that check ahead of the inode size check.
         b.set_superblock_u16(superblock_field::inode_size, 256);
         b.put_u8(superblock_offset + superblock_field::magic, 0);
     },
     "Can't find an ext2 filesystem." + corrupt},
    {"revision_0_ignores_inode_size_and_first_inode",
     [](volume_builder& b) {
         // Revision 0 fixes the inode size at 128 bytes and the first free inode at 11, so the two
         // values written below must not be looked at. In a row above, an inode size of 256 is
         // enough to refuse the default volume.
         b.set_superblock_u32(superblock_field::rev_level, 0);
         b.set_superblock_u16(superblock_field::inode_size, 512);
         b.set_superblock_u32(superblock_field::first_ino, 5);
     },
     ""},
    {"log_block_size_7", [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_block_size, 7); },
     "Unsupported block size: s_log_block_size 7 is above 6 (65536 bytes)" + corrupt},
    {"log_block_size_22_is_zero_in_32_bits",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_block_size, 22); },
     "Unsupported block size: s_log_block_size 22 is above 6 (65536 bytes)" + corrupt},
    {"log_block_size_all_ones",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_block_size, 0xFFFFFFFF); },
     "Unsupported block size: s_log_block_size 4294967295 is above 6 (65536 bytes)" + corrupt},
    {"log_frag_size_minus_1",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_frag_size, 0xFFFFFFFF); },
     "Can't find an ext2 filesystem." + corrupt},
    {"log_frag_size_22", [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_frag_size, 22); },
     "Can't find an ext2 filesystem." + corrupt},
    {"log_frag_size_21", [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_frag_size, 21); }, ""},
    {"log_frag_size_1", [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_frag_size, 1); }, ""},
    {"log_frag_size_2", [](volume_builder& b) { b.set_superblock_u32(superblock_field::log_frag_size, 2); }, ""},
    {"zero_blocks_per_group", [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_per_group, 0); },
     "The superblock gives 0 blocks per group" + corrupt},
    {"zero_inodes_per_group", [](volume_builder& b) { b.set_superblock_u32(superblock_field::inodes_per_group, 0); },
     "The superblock gives 0 inodes per group" + corrupt},
    {"blocks_below_first_data_block",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_count, 0); },
     "The superblock gives 0 blocks, not more than its first data block 1" + corrupt},
    {"blocks_equal_to_first_data_block",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_count, 1); },
     "The superblock gives 1 blocks, not more than its first data block 1" + corrupt},
    {"first_data_block_huge",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::first_data_block, 0xFFFFFFF0); },
     "The superblock gives 512 blocks, not more than its first data block 4294967280" + corrupt},
    {"descriptor_table_past_the_last_block",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_count, 2); },
     "The group descriptor table (1 blocks from block 2) does not fit the volume's 2 blocks" + corrupt},
    {"descriptor_table_beyond_the_first_group",
     [](volume_builder& b) {
         // 2^32 - 1 blocks of one block per group: 134,217,728 descriptor blocks.
         b.set_superblock_u32(superblock_field::blocks_count, 0xFFFFFFFF);
         // With first data block 1 there are 4,294,967,294 groups; at 32 descriptors per 1 KiB
         // block that rounds up to 134,217,728 blocks. The expected text is about fit, not about a
         // failed read, so the arithmetic has to refuse before the table is fetched.
         b.set_superblock_u32(superblock_field::blocks_per_group, 1);
     },
     "The group descriptor table (134217728 blocks) does not fit the first group of 1 blocks" + corrupt},
    {"descriptor_table_past_the_device",
     [](volume_builder& b) {
         // 65,536 groups: 2,048 descriptor blocks, beyond the 512 of the image.
         b.set_superblock_u32(superblock_field::blocks_count, 0xFFFFFFFF);
         // Groups of 65,536 blocks leave room for a table of 2,048, so the fit checks pass and
         // reading begins at block 2. The image holds blocks 0 to 511, which makes 512 the first
         // block that fails.
         b.set_superblock_u32(superblock_field::blocks_per_group, 0x10000);
     },
     "Can't read group descriptor block 512" + corrupt},
    {"feature_flags_ignored",
     [](volume_builder& b) {
         // mount_outcome mounts in classic mode, and there even all feature bits set together with
         // an error state must not stop the mount.
         b.set_superblock_u32(superblock_field::feature_compat, 0xFFFFFFFF);     // compat, the journal among them
         b.set_superblock_u32(superblock_field::feature_incompat, 0xFFFFFFFF);   // incompat
         b.set_superblock_u32(superblock_field::feature_ro_compat, 0xFFFFFFFF);  // ro_compat
         b.set_superblock_u16(superblock_field::state, 2);                       // state: errors
     },
     ""},
};

// The row's name becomes part of the test's name, so names must be unique and keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(superblock, mount_checks, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(mount, failed_superblock_read_is_not_taken_for_ext2) {
    volume_builder builder;
    // A failed read gives the same text as a wrong magic number; there is no separate read error
    // for the superblock.
    EXPECT_EQ(mount_outcome(builder.image(), [](memory_device& d) { d.fail_reads(1024, 2048); }),
              "Can't find an ext2 filesystem." + corrupt);
    // A partition too small to hold a superblock.
    std::vector<std::uint8_t> small(builder.image().begin(), builder.image().begin() + 1536);
    // 1,536 bytes end halfway through the superblock, which fills bytes 1024 to 2047. The magic
    // number at byte 1080 is still there, so the refusal has to come from the incomplete read.
    EXPECT_EQ(mount_outcome(small), "Can't find an ext2 filesystem." + corrupt);
}

TEST(mount, failed_descriptor_read_is_refused) {
    volume_builder builder;
    // Byte 2048 is the start of block 2 with 1 KiB blocks. The superblock before it stays
    // readable, so its checks pass and the mount gets as far as the descriptors.
    EXPECT_EQ(mount_outcome(builder.image(), [](memory_device& d) { d.fail_reads(2048, 3072); }),
              "Can't read group descriptor block 2" + corrupt);
}

// Descriptors start in the block after the one holding the superblock. With 1 KiB blocks the
// superblock is block 1 and the table block 2, at byte 2048; with 2 KiB blocks they are blocks 0
// and 1, again byte 2048; with 4 KiB blocks the table is at 4096. The slot counts keep the cache
// at 1 MiB, for example 256 slots of 4,096 bytes.
struct geometry_case {
    std::uint32_t block_size;
    std::int64_t descriptor_offset;
    std::uint32_t cache_slots;
};

class mount_geometry : public ::testing::TestWithParam<geometry_case> {};

TEST_P(mount_geometry, reads_superblock_then_descriptors_and_sizes_the_cache) {
    const geometry_case& c = GetParam();
    volume_builder builder(c.block_size, 64);
    mounted_memory_volume mounted(builder.image());
    const auto& reads = mounted.device().reads;
    // Mounting may cost two reads and no more. This is an assertion because the lines below index
    // both entries.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].offset, 1024);
    EXPECT_EQ(reads[0].length, 1024u);
    EXPECT_EQ(reads[1].offset, c.descriptor_offset);
    // The descriptors are fetched as a whole block, even though this volume's table may fill just
    // a part of it.
    EXPECT_EQ(reads[1].length, c.block_size);
    EXPECT_EQ(mounted.volume().block_size(), c.block_size);
    EXPECT_EQ(mounted.partition().block_size(), c.block_size);
    ASSERT_NE(mounted.partition().cache(), nullptr);
    EXPECT_EQ(mounted.partition().cache()->slot_count(), c.cache_slots);
    // Descriptors take 32 bytes and inodes 128, so a 1 KiB block holds 32 of the former and 8 of
    // the latter.
    EXPECT_EQ(mounted.volume().descriptors_per_block(), c.block_size / 32);
    EXPECT_EQ(mounted.volume().inodes_per_block(), c.block_size / 128);
    EXPECT_EQ(mounted.volume().root_inode().value, 2u);
}

INSTANTIATE_TEST_SUITE_P(block_sizes, mount_geometry,
                         ::testing::Values(geometry_case{1024, 2048, 1024}, geometry_case{2048, 2048, 512},
                                           geometry_case{4096, 4096, 256}),
                         [](const auto& info) { return std::to_string(info.param.block_size); });

TEST(mount, groups_count_follows_blocks_beyond_the_first_data_block) {
    // The first data block is not part of a group, so it is subtracted before rounding up. 8193 -
    // 1 = 8192 blocks fill one group exactly, while 8194 - 1 = 8193 need a second; the other pair
    // tests the same edge between two and three groups.
    struct {
        std::uint32_t blocks;
        std::uint32_t groups;
    } const cases[] = {{8193, 1}, {8194, 2}, {16385, 2}, {16386, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        volume_builder builder;  // 1 KiB blocks, first data block 1
        // This changes the superblock's count and does not enlarge the image. The volume still
        // mounts because the block holding its descriptors lies inside the image.
        builder.set_superblock_u32(superblock_field::blocks_count, c.blocks);
        builder.set_superblock_u32(superblock_field::blocks_per_group, 8192);
        mounted_memory_volume mounted(builder.image());
        EXPECT_EQ(mounted.volume().groups_count(), c.groups);
        EXPECT_EQ(mounted.volume().descriptor_block_count(), 1u);
    }
}

TEST(mount, groups_count_does_not_wrap_near_four_billion_blocks) {
    // In 32 bits (2^32 - 1 + 2^31 - 1) / 2^31 wraps to 0 groups.
    volume_builder builder(4096, 64);
    // With 4 KiB blocks the first data block is 0, so all 4,294,967,295 blocks count: one full
    // group of 2^31 and a second that is one block short.
    builder.set_superblock_u32(superblock_field::blocks_count, 0xFFFFFFFF);
    builder.set_superblock_u32(superblock_field::blocks_per_group, 0x80000000);
    mounted_memory_volume mounted(builder.image());
    EXPECT_EQ(mounted.volume().groups_count(), 2u);
    EXPECT_EQ(mounted.volume().descriptor_block_count(), 1u);
}

TEST(mount, revision_0_has_first_inode_11) {
    volume_builder builder;
    builder.set_superblock_u32(superblock_field::rev_level, 0);
    // If this field were read, first_inode() would give 40. Revision 0 has to answer 11 whatever
    // is stored here.
    builder.set_superblock_u32(superblock_field::first_ino, 40);
    mounted_memory_volume mounted(builder.image());
    EXPECT_EQ(mounted.volume().first_inode(), 11u);
    EXPECT_EQ(mounted.volume().inode_size(), 128u);
}

}  // namespace
