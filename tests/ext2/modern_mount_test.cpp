// Modern mode's mount: its checks of the superblock and its named refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ext2/ext2_volume.h"
#include "tests/ext2/modern_volume.h"

namespace {

// One change to an otherwise mountable volume. change runs on a fresh builder before the image is
// taken, so cases don't affect one another.
struct modern_mount_case {
    const char* name;
    std::function<void(volume_builder&)> change;
    std::string expected;  // the refusal, "" for a volume that mounts
};

class modern_mount : public ::testing::TestWithParam<modern_mount_case> {};

TEST_P(modern_mount, refuses_by_name_or_mounts) {
    volume_builder builder = modern_builder();
    GetParam().change(builder);
    // The mount happens while the temporary is constructed. A refused volume is still there to be
    // asked, so a refusal is compared as text and not caught as an exception.
    EXPECT_EQ(modern_volume(builder.image()).refusal(), GetParam().expected);
}

// These strings must be defined above the table, whose initialiser joins them at start-up.
const std::string unreadable = "The volume uses features this program cannot read: ";
const std::string bad_inode_size = ": a power of two from 128 to the block size (1024) is needed" + corrupt;

// The limits in the messages follow from the builder's 1 KiB blocks: one bitmap block has 8 * 1024
// = 8192 bits. In readable_features the last mask leaves out 0x10, 0x200 and 0x400; 0x200 has its
// own case further down. In every_unreadable_one_named the mask 0x80010009 also contains the
// encrypt bit 0x10000, which is readable and must therefore be missing from the list.
const modern_mount_case modern_mount_cases[] = {
    {"inode_size_256", [](volume_builder&) {}, ""},
    // Volumes laid out for these sizes: the root must be found where the size puts it.
    {"inode_size_128", [](volume_builder& b) { b = volume_builder(1024, 512, 64, 128); }, ""},
    {"inode_size_1024_of_a_1024_block", [](volume_builder& b) { b = volume_builder(1024, 512, 64, 1024); }, ""},
    {"inode_size_96", [](volume_builder& b) { b.set_superblock_u16(superblock_field::inode_size, 96); },
     "Unsupported inode size 96" + bad_inode_size},
    {"inode_size_384_not_a_power_of_two",
     [](volume_builder& b) { b.set_superblock_u16(superblock_field::inode_size, 384); },
     "Unsupported inode size 384" + bad_inode_size},
    {"inode_size_2048_beyond_the_block",
     [](volume_builder& b) { b.set_superblock_u16(superblock_field::inode_size, 2048); },
     "Unsupported inode size 2048" + bad_inode_size},
    {"bad_magic_first", [](volume_builder& b) { b.put_u8(superblock_offset + superblock_field::magic, 0); },
     "Can't find an ext2 filesystem." + corrupt},

    // But gdt_csum and metadata_csum, whose volumes carry checksums this
    // builder does not write (checksum_test reads mke2fs's).
    {"readable_features", [](volume_builder& b) { b.set_features(0xFFFFFFFF, 0x2E756, 0xFFFFF9EF); }, ""},
    {"needs_recovery_mounts", [](volume_builder& b) { b.set_features(0x4, 0x4, 0); }, ""},
    // Files are refused one by one where they carry the encrypt flag.
    {"encrypt_mounts", [](volume_builder& b) { b.set_features(0, 0x10042, 0); }, ""},
    {"compression", [](volume_builder& b) { b.set_features(0, 0x1, 0); },
     unreadable + "compression (compressed contents)" + corrupt},
    {"journal_dev", [](volume_builder& b) { b.set_features(0, 0x8, 0); },
     unreadable + "journal_dev (an external journal, not a file system)" + corrupt},
    {"dirdata", [](volume_builder& b) { b.set_features(0, 0x1000, 0); },
     unreadable + "dirdata (data in directory entries)" + corrupt},
    {"unknown_incompat_bit", [](volume_builder& b) { b.set_features(0, 0x40000, 0); },
     unreadable + "incompatible feature 0x40000" + corrupt},
    {"every_unreadable_one_named", [](volume_builder& b) { b.set_features(0, 0x80010009, 0); },
     unreadable +
         "compression (compressed contents), journal_dev (an external journal, not a file system), "
         "incompatible feature 0x80000000" +
         corrupt},
    {"features_checked_before_the_inode_size",
     [](volume_builder& b) {
         // Both values are wrong here, and the message may name just the features: an unreadable
         // feature can change what the other superblock fields mean.
         b.set_features(0, 0x1, 0);
         b.set_superblock_u16(superblock_field::inode_size, 96);
     },
     unreadable + "compression (compressed contents)" + corrupt},

    {"descriptor_size_64",
     [](volume_builder& b) {
         // The arguments are the compatible, incompatible and read-only-compatible masks. 0x80 in
         // the second is 64bit, without which the descriptor size field would not count.
         b.set_features(0, 0x80, 0);
         b.set_superblock_u16(superblock_field::desc_size, 64);
     },
     ""},
    {"descriptor_size_32_with_64bit",
     [](volume_builder& b) {
         b.set_features(0, 0x80, 0);
         b.set_superblock_u16(superblock_field::desc_size, 32);
     },
     "Unsupported group descriptor size 32: a power of two from 64 to 1024 is needed" + corrupt},
    {"descriptor_size_96",
     [](volume_builder& b) {
         b.set_features(0, 0x80, 0);
         b.set_superblock_u16(superblock_field::desc_size, 96);
     },
     "Unsupported group descriptor size 96: a power of two from 64 to 1024 is needed" + corrupt},
    {"descriptor_size_2048",
     [](volume_builder& b) {
         b.set_features(0, 0x80, 0);
         b.set_superblock_u16(superblock_field::desc_size, 2048);
     },
     "Unsupported group descriptor size 2048: a power of two from 64 to 1024 is needed" + corrupt},
    {"blocks_count_beyond_32_bits",
     [](volume_builder& b) {
         b.set_features(0, 0x80, 0);
         b.set_superblock_u16(superblock_field::desc_size, 64);
         // Less the first data block, 2^32 + 511 blocks make 524289 groups of 8192. At 16
         // descriptors of 64 bytes to a block they need 32769 blocks.
         b.set_superblock_u32(superblock_field::blocks_count_hi, 1);
     },
     // Read as 2^32 + 512 blocks: more descriptors than the first group holds.
     "The group descriptor table (32769 blocks) does not fit the first group of 8192 blocks" + corrupt},
    {"blocks_count_high_half_ignored_without_64bit",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_count_hi, 1); }, ""},

    {"zero_blocks_per_group_as_classic",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_per_group, 0); },
     "The superblock gives 0 blocks per group" + corrupt},
    {"seven_blocks_per_group", [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_per_group, 7); },
     "The superblock gives 7 blocks per group, outside 8 to 8192" + corrupt},
    {"more_blocks_per_group_than_a_bitmap_holds",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::blocks_per_group, 8193); },
     "The superblock gives 8193 blocks per group, outside 8 to 8192" + corrupt},
    {"bigalloc_counts_clusters_per_bitmap",
     [](volume_builder& b) {
         b.set_features(0, 0, 0x200);
         // Twice the bits of a bitmap block, which is refused without bigalloc. With it a bit
         // stands for a cluster, so the group may span more blocks than the bitmap has bits.
         b.set_superblock_u32(superblock_field::blocks_per_group, 16384);
     },
     ""},
    {"more_inodes_per_group_than_a_bitmap_holds",
     [](volume_builder& b) { b.set_superblock_u32(superblock_field::inodes_per_group, 8193); },
     "The superblock gives 8193 inodes per group, more than 8192" + corrupt},
};

INSTANTIATE_TEST_SUITE_P(superblock, modern_mount, ::testing::ValuesIn(modern_mount_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(modern_mount, a_journal_needing_recovery_is_read_with_a_warning) {
    volume_builder builder = modern_builder();
    // The warning needs a journal, the compatible bit 0x4, together with the incompatible bit 0x4
    // that marks it as not yet replayed.
    builder.set_features(0x4, 0x4, 0);
    modern_volume mounted(builder.image());
    EXPECT_NE(mounted.volume().mount_warning().find("needs recovery"), std::string::npos);
    // The same builder is used again with the journal kept and the recovery bit cleared, which
    // must silence the warning.
    builder.set_features(0x4, 0, 0);
    EXPECT_EQ(modern_volume(builder.image()).volume().mount_warning(), "");
}

TEST(modern_mount, classic_mode_looks_at_no_feature_and_no_wider_inode) {
    volume_builder builder = modern_builder();
    builder.set_features(0, 0x10000, 0);
    // Classic mode reads 128-byte inodes, so the superblock has to give that size before this
    // image is mounted in it.
    builder.set_superblock_u16(superblock_field::inode_size, 128);
    // This helper mounts with the classic entry point, and its constructor throws if mounting
    // does. Getting past this statement already shows that the encrypt bit 0x10000 was not held
    // against the volume.
    mounted_memory_volume classic(builder.image());
    EXPECT_EQ(classic.volume().capabilities(), volume_capabilities{});
    EXPECT_EQ(classic.volume().mount_warning(), "");
}

}  // namespace
