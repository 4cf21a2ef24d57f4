// Modern mode on small volumes made in memory: the mount's checks and named
// refusals, where descriptors lie, extents, inline data and the extra fields,
// each damaged in one place.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "disk/refused_file_system.h"
#include "ext2/descriptor_placement.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/extent_node.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_builder.h"

namespace {

// The ending shared by the refusals compared below. It must come before the tables that append it,
// since they are built at start-up in the order they appear.
const std::string corrupt = ", may be your filesystem corrupt.";

// A drive of one bare modern volume, mounted through the modern factory.
class modern_volume {
public:
    // Mounting takes place here, when the drive is opened. In this mode a refused volume gets a
    // refused_file_system in place of an ext2_volume, which is what refusal looks for.
    explicit modern_volume(const std::vector<std::uint8_t>& image)
        : device_(image), disk_(device_, ext2_volume::mount_factory({program_mode::modern}), program_mode::modern) {
        disk_.open(drive_number{0});
    }
    // The refusal, "" when the volume mounted.
    std::string refusal() const {
        const auto* refused = dynamic_cast<const refused_file_system*>(disk_.partition(0).fs());
        // The cast gives null for a file system of another type, and that is read as a successful
        // mount.
        return refused ? refused->reason().what() : "";
    }
    // Throws std::bad_cast if the volume was refused, so tests that expect a mount usually check
    // refusal first.
    ext2_volume& volume() const { return dynamic_cast<ext2_volume&>(*disk_.partition(0).fs()); }
    memory_device& device() { return device_; }

private:
    // Must stay ahead of disk_: the disk is constructed on this device and has to be destroyed
    // before it.
    memory_device device_;
    physical_disk disk_;
};

// 512 blocks and inodes of 256 bytes, four to a block at the default size. Tests that work out an
// inode's block rely on that.
volume_builder modern_builder(std::uint32_t block_size = 1024) { return volume_builder(block_size, 512, 64, 256); }

// i * 7 alone repeats after 256 bytes, which would make the 1 KiB blocks of a file identical and
// hide a block read from the wrong place. The i / 251 term shifts them: byte 0 is 0, while byte
// 1024 is 7168 + 4, or 4 after the mask.
std::string pattern(std::size_t size, int seed = 0) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
    return bytes;
}

std::string read_all(ext2_volume& volume, std::uint32_t n, block_caching caching = block_caching::off) {
    ext2_file_reader reader(volume, caching);
    reader.open(n);
    // Filled with a marker first, so that bytes the reader reports as read but doesn't write show
    // up in comparisons.
    std::string bytes(reader.size(), '\x5A');
    reader.read(0, reader.size(), bytes.data());
    return bytes;
}

// What opening and reading inode n says: "" when it reads.
std::string read_outcome(ext2_volume& volume, std::uint32_t n) {
    // Catches the program's own error type alone; anything else thrown still fails the test.
    try {
        read_all(volume, n);
        return "";
    } catch (const ext2fs::ext2fs_error& e) {
        return e.what();
    }
}

// ---------------------------------------------------------------- mounting

struct modern_mount_case {
    const char* name;
    // Runs on the builder before the image is taken from it, so it can alter the superblock, the
    // inodes or the data.
    std::function<void(volume_builder&)> change;
    std::string expected;  // the refusal, "" for a volume that mounts
};

class modern_mount : public ::testing::TestWithParam<modern_mount_case> {};

TEST_P(modern_mount, refuses_by_name_or_mounts) {
    volume_builder builder = modern_builder();
    GetParam().change(builder);
    // An empty string stands for success on both sides of this comparison.
    EXPECT_EQ(modern_volume(builder.image()).refusal(), GetParam().expected);
}

// The parts common to many refusals. The 1024 in the second is the block size modern_builder uses
// by default.
const std::string unreadable = "The volume uses features this program cannot read: ";
const std::string bad_inode_size = ": a power of two from 128 to the block size (1024) is needed" + corrupt;

// The superblock fields are given by their offsets: 32 blocks per group, 40 inodes per group, 88
// inode size, 254 descriptor size, 336 the high half of the block count. put_u8 counts from the
// start of the image instead, so the magic at offset 56 of the superblock is byte 1024 + 56 =
// 1080.
const modern_mount_case modern_mount_cases[] = {
    {"inode_size_256", [](volume_builder&) {}, ""},
    {"inode_size_128", [](volume_builder& b) { b.set_superblock_u16(88, 128); }, ""},
    {"inode_size_1024_of_a_1024_block", [](volume_builder& b) { b.set_superblock_u16(88, 1024); }, ""},
    {"inode_size_96", [](volume_builder& b) { b.set_superblock_u16(88, 96); },
     "Unsupported inode size 96" + bad_inode_size},
    {"inode_size_384_not_a_power_of_two", [](volume_builder& b) { b.set_superblock_u16(88, 384); },
     "Unsupported inode size 384" + bad_inode_size},
    {"inode_size_2048_beyond_the_block", [](volume_builder& b) { b.set_superblock_u16(88, 2048); },
     "Unsupported inode size 2048" + bad_inode_size},
    {"bad_magic_first", [](volume_builder& b) { b.put_u8(1080, 0); }, "Can't find an ext2 filesystem." + corrupt},

    {"readable_features", [](volume_builder& b) { b.set_features(0xFFFFFFFF, 0x2E756, 0xFFFFFDFF); }, ""},
    {"needs_recovery_mounts", [](volume_builder& b) { b.set_features(0x4, 0x4, 0); }, ""},
    {"encrypt", [](volume_builder& b) { b.set_features(0, 0x10042, 0); },
     unreadable + "encrypt (encrypted contents)" + corrupt},
    {"compression", [](volume_builder& b) { b.set_features(0, 0x1, 0); },
     unreadable + "compression (compressed contents)" + corrupt},
    {"journal_dev", [](volume_builder& b) { b.set_features(0, 0x8, 0); },
     unreadable + "journal_dev (an external journal, not a file system)" + corrupt},
    {"dirdata", [](volume_builder& b) { b.set_features(0, 0x1000, 0); },
     unreadable + "dirdata (data in directory entries)" + corrupt},
    {"unknown_incompat_bit", [](volume_builder& b) { b.set_features(0, 0x40000, 0); },
     unreadable + "incompatible feature 0x40000" + corrupt},
    {"every_unreadable_one_named", [](volume_builder& b) { b.set_features(0, 0x80010009, 0); },
     unreadable + "compression (compressed contents), journal_dev (an external journal, not a file system), "
                  "encrypt (encrypted contents), incompatible feature 0x80000000" + corrupt},
    {"features_checked_before_the_inode_size",
     [](volume_builder& b) {
         b.set_features(0, 0x10000, 0);
         // Would be refused on its own too; the expected text shows that the feature check comes
         // first.
         b.set_superblock_u16(88, 96);
     },
     unreadable + "encrypt (encrypted contents)" + corrupt},

    {"descriptor_size_64", [](volume_builder& b) { b.set_features(0, 0x80, 0); b.set_superblock_u16(254, 64); }, ""},
    {"descriptor_size_32_with_64bit", [](volume_builder& b) { b.set_features(0, 0x80, 0); b.set_superblock_u16(254, 32); },
     "Unsupported group descriptor size 32: a power of two from 64 to 1024 is needed" + corrupt},
    {"descriptor_size_96", [](volume_builder& b) { b.set_features(0, 0x80, 0); b.set_superblock_u16(254, 96); },
     "Unsupported group descriptor size 96: a power of two from 64 to 1024 is needed" + corrupt},
    {"descriptor_size_2048", [](volume_builder& b) { b.set_features(0, 0x80, 0); b.set_superblock_u16(254, 2048); },
     "Unsupported group descriptor size 2048: a power of two from 64 to 1024 is needed" + corrupt},
    {"blocks_count_beyond_32_bits",
     [](volume_builder& b) {
         b.set_features(0, 0x80, 0);
         b.set_superblock_u16(254, 64);
         // The high half 1 adds 2^32 to the builder's 512 blocks, which gives the 4294967808 in
         // the message.
         b.set_superblock_u32(336, 1);
     },
     "The volume has 4294967808 blocks; volumes of 2^32 blocks or more are not read" + corrupt},
    {"blocks_count_high_half_ignored_without_64bit", [](volume_builder& b) { b.set_superblock_u32(336, 1); }, ""},

    {"zero_blocks_per_group_as_classic", [](volume_builder& b) { b.set_superblock_u32(32, 0); },
     "The superblock gives 0 blocks per group" + corrupt},
    {"seven_blocks_per_group", [](volume_builder& b) { b.set_superblock_u32(32, 7); },
     "The superblock gives 7 blocks per group, outside 8 to 8192" + corrupt},
    {"more_blocks_per_group_than_a_bitmap_holds", [](volume_builder& b) { b.set_superblock_u32(32, 8193); },
     "The superblock gives 8193 blocks per group, outside 8 to 8192" + corrupt},
    {"bigalloc_counts_clusters_per_bitmap",
     [](volume_builder& b) {
         b.set_features(0, 0, 0x200);
         // One 1 KiB bitmap has 8192 bits. This is twice that, and is accepted because bits count
         // clusters once bigalloc, read-only-compatible bit 0x200, is set.
         b.set_superblock_u32(32, 16384);
     },
     ""},
    {"more_inodes_per_group_than_a_bitmap_holds", [](volume_builder& b) { b.set_superblock_u32(40, 8193); },
     "The superblock gives 8193 inodes per group, more than 8192" + corrupt},
};

INSTANTIATE_TEST_SUITE_P(superblock, modern_mount, ::testing::ValuesIn(modern_mount_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(modern_mount, a_journal_needing_recovery_is_read_with_a_warning) {
    volume_builder builder = modern_builder();
    // The two 0x4 bits are different features: the first mask says that there is a journal, the
    // second that it still has to be replayed.
    builder.set_features(0x4, 0x4, 0);
    modern_volume mounted(builder.image());
    EXPECT_NE(mounted.volume().mount_warning().find("needs recovery"), std::string::npos);
    builder.set_features(0x4, 0, 0);
    EXPECT_EQ(modern_volume(builder.image()).volume().mount_warning(), "");
}

TEST(modern_mount, classic_mode_looks_at_no_feature_and_no_wider_inode) {
    volume_builder builder = modern_builder();
    builder.set_features(0, 0x10000, 0);
    // The builder's default here is 256, a size classic mode doesn't read; 128 lets the mount get
    // as far as the properties under test.
    builder.set_superblock_u16(88, 128);
    mounted_memory_volume classic(builder.image());
    EXPECT_FALSE(classic.volume().modern());
    EXPECT_EQ(classic.volume().mount_warning(), "");
}

// ---------------------------------------------------------------- descriptors

TEST(descriptor_placement, backups_of_the_superblock_by_feature) {
    // With neither sparse flag set, each group carries a copy of the superblock, so all three
    // groups tried with this placement expect true.
    descriptor_placement all;
    descriptor_placement sparse;
    // sparse_super keeps copies in groups 0 and 1 and in powers of 3, 5 and 7. So 9, 25, 49 and
    // 343 have one, while 15 = 3 * 5 has none: a product of two different bases doesn't count.
    sparse.sparse_super = true;
    descriptor_placement sparse2;
    sparse2.sparse_super2 = true;
    // sparse_super2 names its backup groups outright, next to group 0. Group 3 has none here
    // although it is a power of 3.
    sparse2.backup_bgs = {1, 40};
    struct {
        const descriptor_placement& placement;
        std::uint32_t group;
        bool has_superblock;
    } const cases[] = {
        {all, 0, true},     {all, 2, true},     {all, 32, true},     {sparse, 0, true},     {sparse, 1, true},
        {sparse, 2, false}, {sparse, 3, true},  {sparse, 9, true},   {sparse, 25, true},    {sparse, 49, true},
        {sparse, 15, false}, {sparse, 32, false}, {sparse, 343, true}, {sparse2, 0, true},  {sparse2, 1, true},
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
    // The table starts in the block after the superblock, which lies at first_data_block:
    // descriptor block i is at 1 + 1 + i, so 5 gives 7.
    EXPECT_EQ(descriptor_block_location(0, p), 2u);
    EXPECT_EQ(descriptor_block_location(5, p), 7u) << "without meta_bg: one table after the superblock";
    p.meta_bg = true;
    p.sparse_super = true;
    // Under meta_bg, descriptor block i describes 16 groups and lies in the first of them, group
    // 16 * i. That group starts at 1 + 16 * i * 8192, and one more block is skipped if it holds a
    // superblock copy. Blocks numbered below first_meta_bg remain in the table behind the main
    // superblock, which is why block 1 is at 3 when first_meta_bg is 2.
    struct {
        std::uint32_t first_meta_bg;
        std::uint32_t i;
        std::uint64_t block;
    } const cases[] = {
        {0, 0, 2},                     // group 0: after the superblock
        {0, 1, 1 + 16 * 8192},         // group 16: no backup superblock
        {0, 2, 1 + 32 * 8192},
        {0, 25 * 16 / 16, 0},          // placeholder, replaced below
        {2, 0, 2},                     // before s_first_meta_bg: the old table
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
    // The listed backups take over from the powers rule: group 27 still has a copy to step over,
    // whereas group 18, where block 2 lies, has none and starts with the descriptors.
    p.backup_bgs = {1, 27};
    EXPECT_EQ(descriptor_block_location(3, p), 1 + 27ull * 8192 + 1);
    EXPECT_EQ(descriptor_block_location(2, p), 1 + 18ull * 8192);
}

// A 1 KiB volume of 64 groups of 8 blocks, one inode per group: two descriptor
// blocks, the second placed by meta_bg; inode 33, the first of group 32, is
// found through it.
TEST(modern_mount, meta_bg_descriptors_are_read_where_they_lie) {
    // Group 32 starts at block 1 + 32 * 8 = 257. Without sparse_super a superblock copy sits there
    // and pushes the descriptors to 258; with it, 32 is no power of 3, 5 or 7, so they start the
    // group.
    struct {
        const char* name;
        std::uint32_t ro_compat;
        std::uint64_t second_block;
    } const cases[] = {{"every_group_with_a_superblock", 0, 258}, {"sparse_super", 0x1, 257}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        volume_builder builder(1024, 512, 64, 256);
        // Blocks per group and, next, inodes per group. With one inode to a group, inode n belongs
        // to group n - 1, which makes the inode number choose the descriptor block directly.
        builder.set_superblock_u32(32, 8);
        builder.set_superblock_u32(40, 1);
        builder.set_features(0, 0x10, c.ro_compat);
        const std::uint32_t table = 400;
        // A descriptor block holds 32 descriptors of 32 bytes, so group 32 is the first one in the
        // second block. Byte 8 of a descriptor is the inode table's block number.
        builder.put_u32(c.second_block * 1024 + 8, table);  // group 32's inode table
        // The inode is the first of its table, and the mode is the first field of an inode, so
        // both offsets are 0. The unusual mode makes it clear that this record was read and not an
        // empty one.
        builder.put_u16(table * 1024, 0120777);             // inode 33: a link
        modern_volume mounted(builder.image());
        ASSERT_EQ(mounted.refusal(), "");
        EXPECT_EQ(mounted.volume().descriptor_block_numbers(), (std::vector<std::uint64_t>{2, c.second_block}));
        inode_image image{};
        ASSERT_TRUE(mounted.volume().read_inode(33, image.data()));
        EXPECT_EQ(inode_mode(image), 0120777);
    }
}

TEST(modern_mount, a_meta_bg_descriptor_block_beyond_the_volume_is_refused) {
    volume_builder builder(1024, 512, 64, 256);
    builder.set_superblock_u32(32, 8);
    builder.set_superblock_u32(40, 1);
    // meta_bg without sparse_super: group 32 opens with a superblock copy at block 257, so its
    // descriptor block comes one later, at 258.
    builder.set_features(0, 0x10, 0);
    builder.set_superblock_u32(4, 260);  // 33 groups: block 1 would lie in group 32 at 258, past 259
    // One inode per group, so the inode count is brought in line with the 33 groups that 260
    // blocks make.
    builder.set_superblock_u32(0, 33);
    EXPECT_EQ(modern_volume(builder.image()).refusal(), "");
    builder.set_superblock_u32(4, 258);  // 33 groups still, the last a single block
    EXPECT_EQ(modern_volume(builder.image()).refusal(),
              "Group descriptor block 1 lies at block 258, beyond the volume's 258 blocks" + corrupt);
}

TEST(modern_mount, wide_descriptors_give_the_inode_table_its_high_half) {
    volume_builder builder = modern_builder();
    builder.set_features(0, 0x80, 0);
    // The descriptor size is set before the file is added, so that what the builder writes
    // afterwards meets a superblock that is already final.
    builder.set_superblock_u16(254, 64);
    const std::uint32_t file = builder.add_file("through a 64-byte descriptor");
    modern_volume mounted(builder.image());
    ASSERT_EQ(mounted.refusal(), "");
    EXPECT_EQ(mounted.volume().descriptor_size(), 64u);
    EXPECT_EQ(read_all(mounted.volume(), file), "through a 64-byte descriptor");
    // Byte 40 of a 64-byte descriptor is the high half of the inode table's block number. The 1
    // moves group 0's table up by 2^32 blocks, and a reader that ignored it would find the file as
    // before.
    builder.put_u32(builder.block_offset(builder.descriptor_block()) + 40, 1);
    modern_volume high(builder.image());
    try {
        inode_image image{};
        high.volume().read_inode(file, image.data());
        ADD_FAILURE() << "read an inode table past 2^32";
    } catch (const ext2fs::ext2fs_error& e) {
        // With four 256-byte inodes to a 1 KiB block, the inode is (file - 1) / 4 blocks into its
        // table. The message must show the full 64-bit number, not its low half.
        EXPECT_EQ(std::string(e.what()),
                  "Attempting to read block " + std::to_string((1ull << 32) + builder.inode_table() + (file - 1) / 4) +
                      " (block count: 512)" + corrupt);
    }
}

// ---------------------------------------------------------------- extents

struct extent_check_case {
    const char* name;
    // 60 is the room a root has inside the inode, 1024 that of a node with a block to itself.
    std::uint32_t node_size;
    // A root may have any permitted depth, which -1 stands for. A child must have exactly the
    // depth its parent implies.
    int expected_depth;
    // Written into the header as they are, without regard to how many extents follow, so that a
    // case can contradict its own contents.
    std::uint16_t depth, entries, max;
    std::vector<builder_extent> extents;
    extent_damage expected;
};

class extent_checks : public ::testing::TestWithParam<extent_check_case> {};

TEST_P(extent_checks, name_the_damage) {
    const extent_check_case& c = GetParam();
    std::vector<std::uint8_t> node(c.node_size + 64, 0);
    // Both helpers store little-endian whatever the machine's byte order; put32 writes its low
    // half first.
    auto put16 = [&](std::size_t at, std::uint16_t v) { node[at] = v & 0xFF, node[at + 1] = v >> 8; };
    auto put32 = [&](std::size_t at, std::uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    // The name is compared as a std::string, since comparing two const char pointers would compare
    // addresses. This one case gets a wrong magic; the rest get the ext4 value 0xF30A.
    put16(0, c.name == std::string("bad_magic") ? 0xF30B : 0xF30A);
    put16(2, c.entries);
    put16(4, c.max);
    put16(6, c.depth);
    for (std::size_t i = 0; i < c.extents.size(); ++i) {
        const std::size_t at = 12 + 12 * i;
        put32(at, c.extents[i].logical);
        // Leaf and index entries are both 12 bytes long but arranged differently. A leaf has its
        // length at 4, the high 16 bits of the target at 6 and the low 32 at 8; an index entry has
        // the low 32 bits at 4 and the high 16 at 8.
        if (c.depth == 0) {
            put16(at + 4, c.extents[i].length);
            put16(at + 6, static_cast<std::uint16_t>(c.extents[i].target >> 32));
            put32(at + 8, static_cast<std::uint32_t>(c.extents[i].target));
        } else {
            put32(at + 4, static_cast<std::uint32_t>(c.extents[i].target));
            put16(at + 8, static_cast<std::uint16_t>(c.extents[i].target >> 32));
        }
    }
    extent_node_bounds bounds;
    bounds.node_size = c.node_size;
    bounds.expected_depth = c.expected_depth;
    // Targets from 2 to 999 are acceptable with these bounds: block 1 belongs to the superblock,
    // and 1000 is the first block past the end.
    bounds.first_valid_block = 2;
    bounds.blocks_count = 1000;
    EXPECT_EQ(check_extent_node(node.data(), bounds), c.expected) << extent_damage_text(check_extent_node(node.data(), bounds));
}

// After the 12-byte header, a 60-byte root has room for 4 entries and a 1 KiB node for 84, so 5
// and 85 are too many. A length above 32768 marks an uninitialised extent of that many blocks
// less: 32770 means 2. Exactly 32768 is an ordinary extent of that length, which is why it fails
// here for leaving the volume. Blocks 995 to 1004 cross the end at 1000, and 0xFFFFFFF0 + 32
// passes 2^32. In overlapping_extents the first covers 0 to 2, so the next may not start at 2.
const extent_check_case extent_check_cases[] = {
    {"valid_leaf", 60, -1, 0, 2, 4, {{0, 3, 10}, {5, 32768 + 2, 20}}, extent_damage::none},
    {"valid_index", 60, -1, 1, 2, 4, {{0, 0, 10}, {100, 0, 11}}, extent_damage::none},
    {"empty_root", 60, -1, 0, 0, 4, {}, extent_damage::none},
    {"bad_magic", 60, -1, 0, 0, 4, {}, extent_damage::bad_magic},
    {"max_beyond_the_root", 60, -1, 0, 0, 5, {}, extent_damage::max_beyond_node},
    {"max_beyond_a_block", 1024, 0, 0, 0, 85, {}, extent_damage::max_beyond_node},
    {"entries_beyond_max", 60, -1, 0, 4, 3, {}, extent_damage::entries_beyond_max},
    {"root_deeper_than_5", 60, -1, 6, 0, 4, {}, extent_damage::too_deep},
    {"child_at_the_wrong_depth", 1024, 1, 0, 0, 84, {}, extent_damage::wrong_depth},
    {"empty_extent", 60, -1, 0, 1, 4, {{0, 0, 10}}, extent_damage::empty_extent},
    {"length_32768_is_initialised_not_empty", 60, -1, 0, 1, 4, {{0, 32768, 10}}, extent_damage::outside_volume},
    {"overlapping_extents", 60, -1, 0, 2, 4, {{0, 3, 10}, {2, 1, 20}}, extent_damage::out_of_order},
    {"index_entries_not_ascending", 60, -1, 1, 2, 4, {{7, 0, 10}, {7, 0, 11}}, extent_damage::out_of_order},
    {"extent_past_logical_2_to_the_32", 60, -1, 0, 1, 4, {{0xFFFFFFF0u, 32, 10}}, extent_damage::past_logical_range},
    {"extent_at_block_0", 60, -1, 0, 1, 4, {{0, 1, 0}}, extent_damage::outside_volume},
    {"extent_on_the_first_data_block", 60, -1, 0, 1, 4, {{0, 1, 1}}, extent_damage::outside_volume},
    {"extent_reaching_past_the_volume", 60, -1, 0, 1, 4, {{0, 10, 995}}, extent_damage::outside_volume},
    {"extent_with_high_bits_past_the_volume", 60, -1, 0, 1, 4, {{0, 1, (1ull << 32) + 10}}, extent_damage::outside_volume},
    {"index_child_outside_the_volume", 60, -1, 1, 1, 4, {{0, 0, 1000}}, extent_damage::outside_volume},
};

INSTANTIATE_TEST_SUITE_P(nodes, extent_checks, ::testing::ValuesIn(extent_check_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks 0-2 data, 3-4 a hole, 5-6 uninitialised, 7 data; the size ends inside block 8 (a hole).
struct extent_file {
    // Declared first because the inode and the blocks below are taken from it while the members
    // are initialised.
    volume_builder builder = modern_builder();
    std::string content = pattern(8 * 1024 + 100);
    std::uint32_t n = builder.new_inode();
    // One run of eight blocks. Logical block i sits at first + i where it is mapped, and first + 3
    // and first + 4 belong to the hole, so no extent refers to them.
    std::uint32_t first = builder.allocate_blocks(8);

    extent_file() {
        builder.set_inode(n, 0100644, static_cast<std::uint32_t>(content.size()));
        builder.put_bytes(builder.block_offset(first), content.substr(0, 3 * 1024));
        builder.put_bytes(builder.block_offset(first + 7), content.substr(7 * 1024, 1024));
        // The uninitialised blocks hold bytes that must not show.
        builder.put_bytes(builder.block_offset(first + 5), std::string(2048, 'U'));
        // From here on content is what a read must return: the hole and the uninitialised blocks,
        // 3 to 6, become zeros, and so does the tail beyond block 7.
        for (std::size_t i = 3 * 1024; i < 7 * 1024; ++i) content[i] = 0;
        for (std::size_t i = 8 * 1024; i < content.size(); ++i) content[i] = 0;
    }
    std::vector<builder_extent> extents() const {
        // A length of 32768 + 2 marks two uninitialised blocks. Logical blocks 3, 4 and 8 appear
        // in no extent, which makes them holes.
        return {{0, 3, first}, {5, 32768 + 2, first + 5}, {7, 1, first + 7}};
    }
};

TEST(extents, holes_and_uninitialised_extents_read_as_zeros_in_a_root_leaf) {
    extent_file file;
    file.builder.set_extent_root(file.n, 0, file.extents());
    modern_volume mounted(file.builder.image());
    // Both ways of reading must agree; they share one mounted volume, so the second pass also runs
    // after the first has used it.
    for (block_caching caching : {block_caching::off, block_caching::on}) {
        EXPECT_EQ(read_all(mounted.volume(), file.n, caching), file.content);
    }
    ext2_file_reader reader(mounted.volume(), block_caching::on);
    ASSERT_TRUE(reader.open(file.n));
    EXPECT_EQ(reader.layout(), content_layout::extents);
    std::string middle(1500, 'x');
    // Starts at byte 2648, in the last data block: 424 bytes come from there and the other 1076
    // are zeros from the hole, which continue into block 4. This covers a read that begins inside
    // a block and crosses from data into a hole.
    reader.read(2 * 1024 + 600, middle.size(), middle.data());
    EXPECT_EQ(middle, file.content.substr(2 * 1024 + 600, 1500));
}

TEST(extents, a_tree_of_two_levels_reads_each_leaf_once) {
    extent_file file;
    const std::uint32_t leaf_a = file.builder.allocate_block();
    const std::uint32_t leaf_b = file.builder.allocate_block();
    const auto all = file.extents();
    file.builder.write_extent_node(leaf_a, 0, {all[0], all[1]});
    file.builder.write_extent_node(leaf_b, 0, {all[2]});
    // A root of depth 1 over two leaves. An entry's logical number is the first one its child
    // covers, so blocks 0 to 6 are looked up in leaf_a and those from 7 on in leaf_b.
    file.builder.set_extent_root(file.n, 1, {{0, 0, leaf_a}, {7, 0, leaf_b}});
    modern_volume mounted(file.builder.image());
    EXPECT_EQ(read_all(mounted.volume(), file.n), file.content);
    // The log covers the mount and the whole read. Block caching is off, and leaf_a maps several
    // blocks, so a count of 1 means the reader kept the node it had and didn't fetch it again for
    // each block.
    EXPECT_EQ(mounted.device().reads_of_block(leaf_a, 1024), 1);
    EXPECT_EQ(mounted.device().reads_of_block(leaf_b, 1024), 1);
}

TEST(extents, classic_mode_reads_the_same_inode_as_a_block_map) {
    volume_builder builder;  // 128-byte inodes, which classic mode reads
    const std::uint32_t n = builder.add_extent_file(pattern(3000));
    // The same image is mounted both ways, so a difference in layout can come from the mode alone.
    // The disk and the mount factory have to be given the same mode.
    for (program_mode mode : {program_mode::classic, program_mode::modern}) {
        memory_device device(builder.image());
        physical_disk disk(device, ext2_volume::mount_factory({mode}), mode);
        disk.open(drive_number{0});
        ext2_file_reader reader(dynamic_cast<ext2_volume&>(*disk.partition(0).fs()), block_caching::off);
        ASSERT_TRUE(reader.open(n));
        // Classic mode pays no attention to the inode's extents flag and takes its 60 bytes for
        // block pointers.
        EXPECT_EQ(reader.layout(), mode == program_mode::modern ? content_layout::extents : content_layout::block_map);
    }
}

struct extent_damage_case {
    const char* name;
    // Also has to set the extent root: extent_file writes the inode and its data but leaves the
    // tree to its users.
    std::function<void(extent_file&)> damage;
    std::string expected;  // opening and reading the file
};

class extent_tree_damage : public ::testing::TestWithParam<extent_damage_case> {};

TEST_P(extent_tree_damage, is_refused_with_its_place) {
    extent_file file;
    GetParam().damage(file);
    modern_volume mounted(file.builder.image());
    // Mounting must succeed in these cases, since volume() would throw otherwise; the damage comes
    // to light on opening or reading the file.
    EXPECT_EQ(read_outcome(mounted.volume(), file.n), GetParam().expected);
}

// The place is "in the inode" for the root and "in block N" for a node below it, so the message
// tells which level is damaged.
std::string tree_damage(std::uint32_t n, const std::string& where, extent_damage damage) {
    return "Damaged extent tree of inode " + std::to_string(n) + " " + where + ": " + extent_damage_text(damage) +
           corrupt;
}

// The numbers 11 and 28 are fixed because the builder hands out inodes and blocks in order:
// extent_file takes its inode first, and a node allocated after its eight data blocks gets block
// 28. A change to what extent_file allocates would change these texts.
const extent_damage_case extent_damage_cases[] = {
    {"root_without_magic",
     [](extent_file& f) {
         f.builder.set_extent_root(f.n, 0, f.extents());
         // i_block starts at byte 40 of an inode, and the root's magic is its first two bytes.
         f.builder.put_u16(f.builder.inode_offset(f.n) + 40, 0);
     },
     tree_damage(11, "in the inode", extent_damage::bad_magic)},
    {"leaf_below_at_the_wrong_depth",
     [](extent_file& f) {
         const std::uint32_t leaf = f.builder.allocate_block();
         // A root of depth 1 requires children of depth 0, so this otherwise valid empty node is
         // refused for its depth.
         f.builder.write_extent_node(leaf, 1, {});
         f.builder.set_extent_root(f.n, 1, {{0, 0, leaf}});
     },
     tree_damage(11, "in block 28", extent_damage::wrong_depth)},
    {"leaf_below_with_an_extent_outside_the_volume",
     [](extent_file& f) {
         const std::uint32_t leaf = f.builder.allocate_block();
         // The volume has 512 blocks, so 600 lies past its end.
         f.builder.write_extent_node(leaf, 0, {{0, 1, 600}});
         f.builder.set_extent_root(f.n, 1, {{0, 0, leaf}});
     },
     tree_damage(11, "in block 28", extent_damage::outside_volume)},
    {"index_pointing_at_itself_ends",
     [](extent_file& f) {
         const std::uint32_t node = f.builder.allocate_block();
         f.builder.write_extent_node(node, 1, {{0, 0, node}});
         // The depth must fall by one with each step down. The first visit to the node expects 1
         // and finds it, the second expects 0 and finds 1 again, so the loop ends there.
         f.builder.set_extent_root(f.n, 2, {{0, 0, node}});
     },
     tree_damage(11, "in block 28", extent_damage::wrong_depth)},
    {"size_beyond_2_to_the_32_blocks",
     [](extent_file& f) {
         f.builder.set_extent_root(f.n, 0, f.extents());
         // Byte 108 is the size's high half. 0x401 * 2^32 plus the file's 8292 bytes gives
         // 4402341486692, while 2^32 logical blocks of 1 KiB reach 4398046511104.
         f.builder.put_u32(f.builder.inode_offset(f.n) + 108, 0x401);
     },
     "Inode 11 claims 4402341486692 bytes, more than its block mapping reaches (4398046511104)" + corrupt},
};

INSTANTIATE_TEST_SUITE_P(files, extent_tree_damage, ::testing::ValuesIn(extent_damage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(extents, a_failed_read_of_a_node_is_reported) {
    extent_file file;
    const std::uint32_t leaf = file.builder.allocate_block();
    file.builder.write_extent_node(leaf, 0, file.extents());
    file.builder.set_extent_root(file.n, 1, {{0, 0, leaf}});
    modern_volume mounted(file.builder.image());
    // Set after mounting and limited to the leaf's block, so the root in the inode still loads and
    // the error must come from the node. The 64-bit braces keep the products from being computed
    // in 32 bits.
    mounted.device().fail_reads(std::int64_t{leaf} * 1024, std::int64_t{leaf + 1} * 1024);
    EXPECT_EQ(read_outcome(mounted.volume(), file.n),
              "Can't read extent block " + std::to_string(leaf) + " of inode 11" + corrupt);
}

// ---------------------------------------------------------------- sizes beyond 4 GiB

TEST(wide_sizes, i_size_high_counts_for_regular_files_and_largedir_directories) {
    volume_builder builder;  // 128-byte inodes: both modes mount it
    const std::uint32_t file = builder.add_file("tail");
    // Byte 108 of the inode. The same 1 is stored for the file, the directory and the link, so the
    // table below shows purely when it is taken into account.
    builder.put_u32(builder.inode_offset(file) + 108, 1);
    const std::uint32_t dir = builder.new_inode();
    builder.make_directory(dir, 2, {});
    builder.put_u32(builder.inode_offset(dir) + 108, 1);
    const std::uint32_t link = builder.new_inode();
    builder.set_inode(link, 0120777, 5);
    builder.put_u32(builder.inode_offset(link) + 108, 1);
    struct {
        // A regular file's high half counts in modern mode whatever the features. A directory's
        // counts with largedir, 0x4000, and a link's not even then. Classic mode reports 0 for the
        // file with the same bit set.
        const char* name;
        program_mode mode;
        std::uint32_t incompat;
        std::uint32_t n;
        std::uint32_t size_high;
    } const cases[] = {
        {"modern_file", program_mode::modern, 0, file, 1},
        {"modern_directory", program_mode::modern, 0, dir, 0},
        {"modern_largedir_directory", program_mode::modern, 0x4000, dir, 1},
        {"modern_link", program_mode::modern, 0x4000, link, 0},
        {"classic_file", program_mode::classic, 0x4000, file, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the masks of the previous case, so one builder and its three inodes serve them
        // all.
        builder.set_features(0, c.incompat, 0);
        memory_device device(builder.image());
        physical_disk disk(device, ext2_volume::mount_factory({c.mode}), c.mode);
        disk.open(drive_number{0});
        auto& volume = dynamic_cast<ext2_volume&>(*disk.partition(0).fs());
        inode_image image{};
        inode_extra extra;
        ASSERT_TRUE(volume.read_inode(c.n, image.data(), &extra));
        EXPECT_EQ(extra.size_high, c.size_high);
        if (c.n != file) continue;
        ext2_file_reader reader(volume, block_caching::off);
        ASSERT_TRUE(reader.open(file));
        // The shift binds tighter than the OR: a high half of 1 gives 2^32 + 4 and 0 gives 4, the
        // length of "tail".
        EXPECT_EQ(reader.size(), std::uint64_t{c.size_high} << 32 | 4);
    }
}

TEST(wide_sizes, a_block_map_file_past_4_gib_reads_its_blocks_there) {
    volume_builder builder = modern_builder();
    const std::uint32_t n = builder.new_inode();
    // 4 GiB + 10 bytes of 1 KiB blocks: logical block 4,194,304, in the triple range.
    builder.set_inode(n, 0100644, 10);
    builder.put_u32(builder.inode_offset(n) + 108, 1);
    const std::uint32_t data = builder.allocate_block();
    builder.put_bytes(builder.block_offset(data), "past 4 GiB");
    // 4194304 is 2^32 / 1024. The direct, single and double ranges of a 1 KiB volume end after 12
    // + 256 + 65536 = 65804 blocks, so this one is reached through the triple index.
    builder.map_logical(n, 4194304, data);
    modern_volume mounted(builder.image());
    ext2_file_reader reader(mounted.volume(), block_caching::off);
    ASSERT_TRUE(reader.open(n));
    EXPECT_EQ(reader.size(), (1ull << 32) + 10);
    std::string tail(12, '\x5A');
    // Asks for 12 bytes where 10 are left before the end of the file; the last two must keep the
    // marker, which shows that the reader stops at the size.
    reader.read(1ull << 32, 12, tail.data());
    EXPECT_EQ(tail, std::string("past 4 GiB") + "\x5A\x5A");
    // Beyond the triple index of 1 KiB blocks (about 16 GiB) a size is refused.
    builder.put_u32(builder.inode_offset(n) + 108, 5);
    modern_volume huge(builder.image());
    // A high half of 5 claims 5 * 2^32 + 10 bytes. The map reaches 12 + 256 + 256^2 + 256^3 =
    // 16843020 blocks, which is 17247252480 bytes.
    EXPECT_EQ(read_outcome(huge.volume(), n),
              "Inode 11 claims 21474836490 bytes, more than its block mapping reaches (17247252480)" + corrupt);
}

// ---------------------------------------------------------------- extra fields

TEST(inode_extra, extra_isize_fits_the_record_or_is_refused) {
    // The extra fields begin at byte 128 of the 256-byte record. 128 more fill it exactly and are
    // accepted, while 132 would end at byte 260. A value of 0 means that there are no extra
    // fields.
    struct {
        std::uint16_t extra_isize;
        std::string expected;
    } const cases[] = {
        {0, ""},
        {32, ""},
        {128, ""},
        {30, "Inode 11 has i_extra_isize 30, not a multiple of 4" + corrupt},
        {132, "Inode 11 has i_extra_isize 132, past the end of its 256-byte record" + corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra_isize);
        volume_builder builder = modern_builder();
        const std::uint32_t file = builder.add_file("x");
        builder.set_inode_extra(file, c.extra_isize);
        modern_volume mounted(builder.image());
        EXPECT_EQ(read_outcome(mounted.volume(), file), c.expected);
        // A directory walk meets the same record as a child.
        builder.make_directory(2, 2, {{file, "x"}});
        modern_volume walked(builder.image());
        std::string outcome;
        try {
            // The walk starts at the root, inode 2, whose own record is sound. The error therefore
            // comes from reading the child, and must be the same as when the file is opened
            // directly.
            directory_walk(walked.volume(), 2, [](const directory_child&) {});
        } catch (const ext2fs::ext2fs_error& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.expected);
    }
}

TEST(inode_extra, extra_time_fields_count_only_within_extra_isize) {
    // The extra fields are counted from byte 128: the change time's extra word is at 132, the
    // modification time's at 136 and the access time's at 140. A size of 4 ends before the first
    // of them, and each further 4 bytes brings in one more.
    struct {
        std::uint16_t extra_isize;
        inode_extra expected;
    } const cases[] = {
        {4, {0, 0, 0, 0}},
        {8, {0, 0, 0x11, 0}},
        {12, {0, 0, 0x11, 0x22}},
        {16, {0, 0x33, 0x11, 0x22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra_isize);
        volume_builder builder = modern_builder();
        const std::uint32_t file = builder.add_file("x");
        // The three words are written whatever the size, so a reader that ignored extra_isize
        // would return values where zeros are expected.
        builder.set_inode_extra(file, c.extra_isize, 0x11, 0x22, 0x33);
        modern_volume mounted(builder.image());
        inode_image image{};
        inode_extra extra;
        ASSERT_TRUE(mounted.volume().read_inode(file, image.data(), &extra));
        EXPECT_EQ(extra, c.expected);
    }
}

TEST(inode_extra, epoch_bits_extend_a_signed_32_bit_time) {
    // The low two bits of the extra word count steps of 2^32 seconds, added to the signed 32-bit
    // time; the bits above them are nanoseconds. So -2147483648 with an epoch of 1 becomes
    // 2147483648, and 0xFFFFFFFC, whose low bits are 0, changes nothing. The smallest value is
    // spelt -2147483647 - 1 because 2147483648 doesn't fit an int.
    struct {
        std::int32_t seconds;
        std::uint32_t extra;
        std::int64_t expected;
    } const cases[] = {
        {0, 0, 0},
        {-1, 0, -1},                                   // 1969
        {-2147483647 - 1, 0, -2147483648LL},           // 1901
        {-2147483647 - 1, 1, 2147483648LL},            // 2038, the first second past 32 bits
        {-1, 1, 4294967295LL},
        {0, 3, 3LL << 32},
        {5, 0xFFFFFFFCu, 5},                           // nanoseconds only
        {-12, 0x4 | 2, (2LL << 32) - 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + "/" + std::to_string(c.extra));
        EXPECT_EQ(extended_seconds(c.seconds, c.extra), c.expected);
    }
}

// ---------------------------------------------------------------- inline data

TEST(inline_data, file_content_from_i_block_then_system_data) {
    // The first 60 bytes live in i_block and the rest in the system.data attribute, so 60 and 61
    // are the two sides of that border. 128 needs 68 bytes in the attribute. Size 0 must still be
    // recognised as inline.
    for (std::size_t size : {0u, 1u, 30u, 60u, 61u, 100u, 128u}) {
        SCOPED_TRACE(size);
        volume_builder builder = modern_builder();
        const std::uint32_t n = builder.new_inode();
        const std::string content = pattern(size, 3);
        builder.set_inode(n, 0100644, static_cast<std::uint32_t>(size));
        builder.set_inline(n, content);
        modern_volume mounted(builder.image());
        ext2_file_reader reader(mounted.volume(), block_caching::off);
        ASSERT_TRUE(reader.open(n));
        EXPECT_EQ(reader.layout(), content_layout::inline_data);
        EXPECT_EQ(read_all(mounted.volume(), n), content);
        // Keeps size - 7 from wrapping round for the sizes 0 and 1. The part ends two bytes before
        // the end of the file, which tries a read that is bounded by its length and not by the
        // size.
        if (size > 10) {
            std::string part(5, '\x5A');
            reader.read(size - 7, 5, part.data());
            EXPECT_EQ(part, content.substr(size - 7, 5));
        }
    }
}

// Builds one directory record: inode number, record length and name length in little-endian order,
// then the name from byte 8. The type byte at 7 stays 0. rec_len must be at least 8 plus the
// name's length; what is left over is zero padding.
std::string record_bytes(std::uint32_t inode, std::uint16_t rec_len, const std::string& name) {
    std::string r(rec_len, '\0');
    for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(inode >> (8 * i));
    r[4] = static_cast<char>(rec_len & 0xFF);
    r[5] = static_cast<char>(rec_len >> 8);
    r[6] = static_cast<char>(name.size());
    r.replace(8, name.size(), name);
    return r;
}

TEST(inline_data, a_directory_lists_its_records_in_i_block_and_in_system_data) {
    volume_builder builder = modern_builder();
    const std::uint32_t a = builder.add_file("a");
    const std::uint32_t b = builder.add_file("b");
    const std::uint32_t c = builder.add_file("c");
    const std::uint32_t dir = builder.new_inode();
    // Parent, then records filling i_block to byte 60; the rest in system.data.
    std::string content = std::string("\x02\0\0\0", 4) + record_bytes(a, 16, "first") + record_bytes(0, 12, "") +
                          record_bytes(b, 28, "second");
    // Adds the 40 bytes that go to system.data. Records must not straddle the border, as each part
    // is a run of records of its own: 4 + 16 + 12 + 28 = 60 before it, 20 + 20 after.
    content += record_bytes(c, 20, "third") + record_bytes(0, 20, "");
    // The size written to the inode next is this same 100, so a slip in the record lengths is
    // caught here and not as a puzzling read error.
    ASSERT_EQ(content.size(), 100u);
    builder.set_inode(dir, 040755, 100);
    builder.set_inline(dir, content);
    builder.make_directory(2, 2, {{dir, "inline"}});
    modern_volume mounted(builder.image());
    std::vector<std::string> names;
    ASSERT_TRUE(directory_walk(mounted.volume(), dir, [&](const directory_child& child) {
        names.push_back(child.name + ":" + std::to_string(child.inode_number));
    }));
    // Records with inode 0 are unused space and must not be listed, and neither must the parent
    // number in the first four bytes. The order is that of the records, those in i_block first.
    EXPECT_EQ(names, (std::vector<std::string>{"first:" + std::to_string(a), "second:" + std::to_string(b),
                                               "third:" + std::to_string(c)}));
}

struct inline_damage_case {
    const char* name;
    // Gets the inode number as well, because the damage is done at offsets inside that inode's
    // record.
    std::function<void(volume_builder&, std::uint32_t n)> damage;
    std::string expected;
};

class inline_damage_test : public ::testing::TestWithParam<inline_damage_case> {};

TEST_P(inline_damage_test, is_refused_by_name) {
    volume_builder builder = modern_builder();
    const std::uint32_t n = builder.new_inode();
    builder.set_inode(n, 0100644, 100);
    // 100 bytes, of which 60 fill i_block and 40 go to the attribute, so the cases can damage the
    // attribute and still leave part of the content in place.
    builder.set_inline(n, pattern(100));
    GetParam().damage(builder, n);
    modern_volume mounted(builder.image());
    EXPECT_EQ(read_outcome(mounted.volume(), n), GetParam().expected);
}

// The record's attribute area starts at byte 160: magic, then the entry at 164.
const inline_damage_case inline_damage_cases[] = {
    {"intact", [](volume_builder&, std::uint32_t) {}, ""},
    {"no_attribute_area_holds_i_block_alone",
     [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 160, 0); },
     "Inode 11 claims 100 bytes, more than its inline data holds (60)" + corrupt},
    {"size_beyond_the_value",
     [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 4, 101); },
     "Inode 11 claims 101 bytes, more than its inline data holds (100)" + corrupt},
    {"name_past_the_record",
     [](volume_builder& b, std::uint32_t n) { b.put_u8(b.inode_offset(n) + 164, 200); },
     "Damaged inline data of inode 11: an attribute entry runs past the inode" + corrupt},
    {"value_past_the_record",
     [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 164 + 8, 69); },
     "Damaged inline data of inode 11: the system.data value runs past the inode" + corrupt},
    {"value_offset_past_the_record",
     [](volume_builder& b, std::uint32_t n) { b.put_u16(b.inode_offset(n) + 164 + 2, 0xFFFF); },
     "Damaged inline data of inode 11: the system.data value runs past the inode" + corrupt},
    {"value_in_another_inode",
     [](volume_builder& b, std::uint32_t n) { b.put_u32(b.inode_offset(n) + 164 + 4, 13); },
     "Damaged inline data of inode 11: the system.data value is kept in another inode" + corrupt},
    {"other_attribute_first",
     [](volume_builder& b, std::uint32_t n) { b.put_u8(b.inode_offset(n) + 165, 1); },  // user.data, not system.data
     "Inode 11 claims 100 bytes, more than its inline data holds (60)" + corrupt},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(records, inline_damage_test, ::testing::ValuesIn(inline_damage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
