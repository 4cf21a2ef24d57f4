// Reading inodes and blocks: the readable ranges, where an inode lies, what the
// inode block buffer saves, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_builder.h"

namespace {

// Mounts small volumes from memory and checks which inode and block numbers can be read, where the
// bytes are fetched from and how many device reads that takes. The memory device logs its reads
// and can be told to fail a byte range, so tests take the count after mounting and compare it
// after each step. A number out of range throws with an exact message, while a failed device read
// makes read_inode return false, which the file reader's open turns into an exception.
const std::string corrupt = ", may be your filesystem corrupt.";

std::string inode_error(std::uint32_t n, std::uint32_t count) {
    return "Attempting to read inode " + std::to_string(n) + " (inode count: " + std::to_string(count) + ")" + corrupt;
}

// "" when read_inode accepts the number.
std::string read_inode_outcome(ext2_volume& volume, std::uint32_t n) {
    // Turns the exception into its text, so that a table of cases can compare accepted and refused
    // numbers in the same way.
    try {
        inode_image image{};
        volume.read_inode(inode_number{n}, image.data());
        return "";
    } catch (const ext2fs::ext2fs_error& e) {
        return e.what();
    }
}

TEST(read_inode, readable_numbers_of_a_dynamic_revision_volume) {
    volume_builder builder(1024, 512, 64);
    builder.set_superblock_u32(superblock_field::first_ino, 11);
    mounted_memory_volume mounted(builder.image());
    struct {
        std::uint32_t n;
        bool readable;
    } const cases[] = {{0, false},  {1, false}, {2, true},  {3, true},  {4, true},   {5, false},
                       {10, false}, {11, true}, {12, true}, {64, true}, {65, false}, {0xFFFFFFFF, false}};
    // Below the first ordinary inode, 11, only 2, 3 and 4 are readable. The inode count is itself
    // a valid number, since inodes count from 1: 64 is accepted and 65 refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(read_inode_outcome(mounted.volume(), c.n), c.readable ? "" : inode_error(c.n, 64));
    }
}

TEST(read_inode, revision_0_starts_ordinary_inodes_at_11_whatever_s_first_ino_says) {
    volume_builder builder(1024, 512, 64);
    builder.set_superblock_u32(superblock_field::rev_level, 0);
    // A revision 0 superblock does not define this field, so the 5 must have no effect: 5 to 10
    // stay refused and 11 is the first ordinary inode.
    builder.set_superblock_u32(superblock_field::first_ino, 5);
    mounted_memory_volume mounted(builder.image());
    for (std::uint32_t n = 5; n <= 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read_inode_outcome(mounted.volume(), n), inode_error(n, 64));
    }
    EXPECT_EQ(read_inode_outcome(mounted.volume(), 11), "");
    EXPECT_EQ(read_inode_outcome(mounted.volume(), 4), "");
}

TEST(read_inode, inode_12_is_at_byte_384_of_the_second_table_block) {
    volume_builder builder(1024, 512, 64);
    builder.set_inode(12, 0100600, 0x12345678);
    mounted_memory_volume mounted(builder.image());
    ext2_volume& volume = mounted.volume();
    // Inodes count from 1, so inode 12 has index 11. A 1024-byte block holds 8 records of 128
    // bytes: 11 / 8 gives table block 1, and the remainder 3 gives byte 3 * 128 = 384.
    EXPECT_EQ(volume.inode_table_block(inode_number{12}).value, builder.inode_table() + 1);
    EXPECT_EQ(builder.inode_offset(12), builder.block_offset(builder.inode_table() + 1) + 384);

    inode_image image{};
    // Mounting reads the device too, so only the growth from here on belongs to read_inode.
    const std::size_t before = mounted.device().reads.size();
    ASSERT_TRUE(volume.read_inode(inode_number{12}, image.data()));
    ASSERT_EQ(mounted.device().reads.size(), before + 1);
    // The read starts at the table block, not at byte 384 within it: the block is fetched whole so
    // that its other inodes can be served from the buffer.
    EXPECT_EQ(mounted.device().reads.back().offset,
              static_cast<std::int64_t>(builder.block_offset(builder.inode_table() + 1)));
    EXPECT_EQ(inode_size(image), 0x12345678u);
    EXPECT_EQ(inode_mode(image), 0100600);
}

TEST(read_inode, inodes_of_one_table_block_cost_one_device_read) {
    volume_builder builder(1024, 512, 64);
    mounted_memory_volume mounted(builder.image());
    const std::size_t before = mounted.device().reads.size();
    inode_image image{};
    // Inodes 9 to 16 share the second table block.
    for (std::uint32_t n : {12u, 13u, 16u, 11u})
        ASSERT_TRUE(mounted.volume().read_inode(inode_number{n}, image.data()));
    // A null destination is allowed: the call still reports whether the inode can be read, here
    // from the buffered block.
    ASSERT_TRUE(mounted.volume().read_inode(inode_number{12}, nullptr));
    EXPECT_EQ(mounted.device().reads.size(), before + 1);
    // Inode 17 is in the next table block.
    ASSERT_TRUE(mounted.volume().read_inode(inode_number{17}, image.data()));
    EXPECT_EQ(mounted.device().reads.size(), before + 2);
}

TEST(read_inode, an_inode_whose_group_has_no_descriptor_is_refused) {
    // 64 inodes in the one group, but the superblock claims 1,000.
    volume_builder builder(1024, 512, 64);
    // Only the superblock's count is raised; the volume still has one group descriptor. The number
    // therefore passes the range check, and the group check has to stop it.
    builder.set_superblock_u32(superblock_field::inodes_count, 1000);
    mounted_memory_volume mounted(builder.image());
    EXPECT_EQ(read_inode_outcome(mounted.volume(), 64), "");
    // The group is (n - 1) / 64: 63 / 64 = 0 for inode 64, 64 / 64 = 1 for inode 65 and 999 / 64 =
    // 15 for inode 1000.
    EXPECT_EQ(read_inode_outcome(mounted.volume(), 65),
              "Inode 65 lies in group 1, beyond the 1 groups of the volume" + corrupt);
    EXPECT_EQ(read_inode_outcome(mounted.volume(), 1000),
              "Inode 1000 lies in group 15, beyond the 1 groups of the volume" + corrupt);
}

TEST(read_inode, a_failed_table_read_is_false_and_does_not_poison_the_buffer) {
    volume_builder builder(1024, 512, 64);
    builder.set_inode(12, 0100644, 777);
    mounted_memory_volume mounted(builder.image());
    memory_device& device = mounted.device();
    const auto table = static_cast<std::int64_t>(builder.block_offset(builder.inode_table() + 1));
    // The failure is set after mounting, so the mount's own reads are not touched by it.
    device.fail_reads(table, table + 1024);
    inode_image image{};
    // The filler makes a write to the destination visible when the read fails.
    image.fill(0xAB);
    EXPECT_FALSE(mounted.volume().read_inode(inode_number{12}, image.data()));
    EXPECT_EQ(image[0], 0xAB) << "the destination is not written";
    device.clear_failures();
    // The failed read must not leave the buffer marked as holding this block, or this second call
    // would be served stale bytes instead of going to the device again.
    ASSERT_TRUE(mounted.volume().read_inode(inode_number{12}, image.data()));
    EXPECT_EQ(inode_size(image), 777u);
}

TEST(read_inode, open_throws_when_the_inode_cannot_be_read) {
    volume_builder builder(1024, 512, 64);
    const std::uint32_t file = builder.add_file("content");
    mounted_memory_volume mounted(builder.image());
    const auto table = static_cast<std::int64_t>(builder.block_offset(builder.inode_table()));
    // 64 inodes of 128 bytes take 8 blocks of 1024, so the range covers the whole inode table,
    // wherever the file's inode lies.
    mounted.device().fail_reads(table, table + 8 * 1024);
    ext2_file_reader reader(mounted.volume(), block_caching::on);
    try {
        reader.open(inode_number{file});
        FAIL() << "open did not throw";
    } catch (const ext2fs::ext2fs_error& e) {
        EXPECT_EQ(std::string(e.what()), "Can't read inode " + std::to_string(file) + corrupt);
    }
    // A failed open must leave the reader as if nothing were open, with number 0 and size 0.
    EXPECT_EQ(reader.number().value, 0u);
    EXPECT_EQ(reader.size(), 0u);
}

TEST(read_block, block_bounds) {
    volume_builder builder(1024, 512, 64);
    builder.put_bytes(builder.block_offset(511), "last block");
    mounted_memory_volume mounted(builder.image());
    std::vector<std::uint8_t> buffer(1024);
    // Blocks run from 1 to 511 here: 0 is refused although it lies on the device, and 512 is the
    // first past the end.
    for (std::uint32_t b : {0u, 512u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(b);
        try {
            mounted.volume().read_block(block_number{b}, buffer.data(), 1024, block_caching::on);
            ADD_FAILURE() << "no error";
        } catch (const ext2fs::ext2fs_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Attempting to read block " + std::to_string(b) + " (block count: 512)" + corrupt);
        }
    }
    ASSERT_TRUE(mounted.volume().read_block(block_number{511}, buffer.data(), 1024, block_caching::off));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 10), "last block");
}

TEST(read_block, cached_reads_are_served_from_the_cache_uncached_ones_are_not) {
    volume_builder builder(1024, 512, 64);
    mounted_memory_volume mounted(builder.image());
    std::vector<std::uint8_t> buffer(1024);
    memory_device& device = mounted.device();
    const std::size_t before = device.reads.size();
    ASSERT_TRUE(mounted.volume().read_block(block_number{300}, buffer.data(), 1024, block_caching::on));
    ASSERT_TRUE(mounted.volume().read_block(block_number{300}, buffer.data(), 1024, block_caching::on));
    EXPECT_EQ(device.reads.size(), before + 1);
    // Taken after the two cached reads, so that it can show whether the uncached ones touch the
    // cache at all.
    const std::uint64_t accesses = mounted.partition().cache()->access_count();
    ASSERT_TRUE(mounted.volume().read_block(block_number{301}, buffer.data(), 1024, block_caching::off));
    ASSERT_TRUE(mounted.volume().read_block(block_number{301}, buffer.data(), 1024, block_caching::off));
    // One read for block 300, which the cache then serves, plus two for block 301, which is
    // fetched anew each time.
    EXPECT_EQ(device.reads.size(), before + 3);
    EXPECT_EQ(mounted.partition().cache()->access_count(), accesses);
}

}  // namespace
