// The block map: the arithmetic from logical block to index entries, and which
// lookups load which index block.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/ext2fs_error.h"
#include "ext2/block_map.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_builder.h"

namespace {

// The tests compare error texts whole, so this ending, with its comma and full stop, is part of
// what they check.
const std::string corrupt = ", may be your filesystem corrupt.";

// One row of the arithmetic table: a logical block, the number of pointers an index block holds,
// and the path expected for them. Entries are listed from the topmost index block down, and places
// the level does not use hold zero.
struct path_case {
    const char* name;
    std::uint32_t pointers;
    std::uint32_t logical;
    block_level level;
    std::array<std::uint32_t, 3> entries;
};

class block_path_table : public ::testing::TestWithParam<path_case> {};

TEST_P(block_path_table, logical_block_to_level_and_entries) {
    const path_case& c = GetParam();
    const block_path path = block_path_of(c.logical, c.pointers);
    EXPECT_EQ(path.level, c.level);
    // Beyond the triple tree only the level is compared, so the zeros in those rows say nothing
    // about what entries holds there.
    if (c.level != block_level::beyond) {
        EXPECT_EQ(path.entries, c.entries);
    }
}

// The rows sit on both sides of each border. With 256 pointers the direct blocks are 0 to 11, the
// single range 12 to 267, the double range 268 to 65803 (256 * 256 blocks), and the triple range
// starts at 65804 and spans 16777216 blocks. Inside a range the offset is split in base 256: 524 -
// 268 = 256 gives {1, 0}, and 66060 - 65804 = 256 gives {0, 1, 0}.
const path_case path_cases[] = {
    {"k1_first_direct", 256, 0, block_level::direct, {0, 0, 0}},
    {"k1_last_direct", 256, 11, block_level::direct, {11, 0, 0}},
    {"k1_first_single", 256, 12, block_level::single, {0, 0, 0}},
    {"k1_last_single", 256, 267, block_level::single, {255, 0, 0}},
    {"k1_first_double", 256, 268, block_level::double_index, {0, 0, 0}},
    {"k1_second_double_block", 256, 524, block_level::double_index, {1, 0, 0}},
    {"k1_last_double", 256, 65803, block_level::double_index, {255, 255, 0}},
    {"k1_first_triple", 256, 65804, block_level::triple, {0, 0, 0}},
    {"k1_triple_next_entry", 256, 65805, block_level::triple, {0, 0, 1}},
    {"k1_triple_next_level3", 256, 66060, block_level::triple, {0, 1, 0}},
    {"k1_triple_next_level2", 256, 131340, block_level::triple, {1, 0, 0}},
    {"k1_last_triple", 256, 65804 + 16777215, block_level::triple, {255, 255, 255}},
    {"k1_beyond_triple", 256, 65804 + 16777216, block_level::beyond, {0, 0, 0}},
    {"k2_last_single", 512, 523, block_level::single, {511, 0, 0}},
    {"k2_first_double", 512, 524, block_level::double_index, {0, 0, 0}},
    {"k2_first_triple", 512, 262668, block_level::triple, {0, 0, 0}},
    {"k4_first_double", 1024, 1036, block_level::double_index, {0, 0, 0}},
    {"k4_last_double", 1024, 1049611, block_level::double_index, {1023, 1023, 0}},
    {"k4_first_triple", 1024, 1049612, block_level::triple, {0, 0, 0}},
    {"k4_beyond_triple", 1024, 0xFFFFFFFF, block_level::beyond, {0, 0, 0}},
    // 64 KiB blocks: the triple tree's 2^42 blocks overflow 32-bit arithmetic.
    {"k64_largest_logical", 16384, 0xFFFFFFFF, block_level::triple, {14, 16382, 16371}},
};

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(pointers, block_path_table, ::testing::ValuesIn(path_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file on a 1 KiB-block volume with data blocks at chosen logical blocks in
// every level; the index blocks are made by the builder.
struct mapped_file {
    // The builder has to stay the first member, because the initializer of inode already calls it.
    volume_builder builder{1024, 2048, 64};
    std::uint32_t inode = builder.new_inode();
    std::map<std::uint32_t, std::uint32_t> data;  // logical -> physical

    // Maps each listed logical block to a freshly allocated one and records the pair in data.
    // Logical blocks left out of the list stay holes, for which the tests expect 0.
    explicit mapped_file(std::initializer_list<std::uint32_t> logical_blocks) {
        builder.set_inode(inode, 0100644, 0xFFFFFFFF);
        for (std::uint32_t l : logical_blocks) {
            const std::uint32_t b = builder.allocate_block();
            builder.map_logical(inode, l, b);
            data[l] = b;
        }
    }
};

// The blocks the device was asked for since the mark, as block numbers.
std::vector<std::uint32_t> blocks_read_since(const memory_device& device, std::size_t mark) {
    // The division turns byte offsets into block numbers and holds only for the 1024-byte blocks
    // used here. The order of the reads is kept, so a test can also check that an upper index
    // block is read before the lower one.
    std::vector<std::uint32_t> blocks;
    for (std::size_t i = mark; i < device.reads.size(); ++i)
        blocks.push_back(static_cast<std::uint32_t>(device.reads[i].offset / 1024));
    return blocks;
}

// The three members are built in the order they are declared: the image comes from file, and the
// map works on the mounted volume. Moving one of them up would use a member that does not exist
// yet.
class block_map_loading : public ::testing::Test {
protected:
    // These blocks reach the ends of the single and double ranges and three different level 3
    // blocks of the triple tree: {0, 0}, {0, 1} and {1, 0}.
    mapped_file file{0, 11, 12, 267, 268, 65803, 65804, 65805, 66060, 131340};
    mounted_memory_volume mounted{file.builder.image()};
    block_map map{mounted.volume()};

    // The inode is read here, before a test takes its first mark, so this read does not show up
    // among the logged blocks.
    void SetUp() override {
        inode_image inode{};
        ASSERT_TRUE(mounted.volume().read_inode(inode_number{file.inode}, inode.data()));
        map.assign(inode);
    }

    // Maps l, checks the answer, and gives the blocks that were read for it.
    std::vector<std::uint32_t> map_and_log(std::uint32_t l) {
        const std::size_t mark = mounted.device().reads.size();
        const std::uint32_t expected = file.data.count(l) ? file.data.at(l) : 0;
        EXPECT_EQ(map.map_block(l).value, expected) << "logical " << l;
        return blocks_read_since(mounted.device(), mark);
    }

    // Slots 12, 13 and 14 of the inode hold the tops of the single, double and triple trees. Both
    // helpers ask the builder, so the expected block numbers do not come from the code under test.
    std::uint32_t slot(int i) const { return file.builder.inode_block(file.inode, i); }
    std::uint32_t entry(std::uint32_t index_block, std::uint32_t i) const {
        return file.builder.index_entry(index_block, i);
    }
};

using blocks = std::vector<std::uint32_t>;

// Block 5 is a hole among the direct blocks, and its zero pointer is answered from the inode as
// well.
TEST_F(block_map_loading, direct_blocks_read_nothing) {
    EXPECT_EQ(map_and_log(0), blocks{});
    EXPECT_EQ(map_and_log(11), blocks{});
    EXPECT_EQ(map_and_log(5), blocks{});
}

TEST_F(block_map_loading, single_index_block_is_loaded_once) {
    EXPECT_EQ(map_and_log(12), blocks{slot(12)});
    EXPECT_EQ(map_and_log(267), blocks{});
    // Block 100 is a hole: its entry, 100 - 12 = 88, is zero in the index block that is already
    // loaded, so the answer is 0 without a read.
    EXPECT_EQ(map_and_log(100), blocks{});
}

TEST_F(block_map_loading, double_index_follows_the_level_2_block) {
    const std::uint32_t level1 = slot(13);
    EXPECT_EQ(map_and_log(268), (blocks{level1, entry(level1, 0)}));
    EXPECT_EQ(map_and_log(269), blocks{});
    // Block 65803 has entries {255, 255}. The level 1 block is still at hand, so only the level 2
    // block under its entry 255 is read.
    EXPECT_EQ(map_and_log(65803), blocks{entry(level1, 255)});
}

TEST_F(block_map_loading, triple_index_loads_level_2_and_3_only_when_the_lookup_moves) {
    const std::uint32_t level1 = slot(14);
    const std::uint32_t level2_first = entry(level1, 0);
    const std::uint32_t level2_second = entry(level1, 1);
    EXPECT_EQ(map_and_log(65804), (blocks{level1, level2_first, entry(level2_first, 0)}));
    EXPECT_EQ(map_and_log(65805), blocks{});
    // 66060 is {0, 1, 0}: levels 1 and 2 stay as they are and only level 3 changes.
    EXPECT_EQ(map_and_log(66060), blocks{entry(level2_first, 1)});
    // 131340 is {1, 0, 0}: the level 3 entry number is 0 again, but under another level 2 block,
    // so both lower levels must be read anew.
    EXPECT_EQ(map_and_log(131340), (blocks{level2_second, entry(level2_second, 0)}));
    // Back to the first part: the blocks come from the cache now.
    EXPECT_EQ(map_and_log(65804), blocks{});
}

// Every answer, whichever index block the lookup before it ended in: the
// remembered one must never answer for a block of another.
TEST_F(block_map_loading, answers_do_not_depend_on_the_lookup_before) {
    // The holes 66061 and 131341 are there to expose a stale buffer. 66061 is {0, 1, 1} and
    // follows 65804, the last triple lookup, at {0, 0, 0}. If that level 3 block were still used,
    // its entry 1 would give the data block of 65805 instead of 0.
    const std::uint32_t order[] = {12,    267,    268,   267, 65803, 268,   65804,  65805, 66060,
                                   65805, 131340, 65804, 11,  12,    66061, 131341, 0,     65803};
    for (std::uint32_t l : order) {
        SCOPED_TRACE(l);
        const std::uint32_t expected = file.data.count(l) ? file.data.at(l) : 0;
        EXPECT_EQ(map.map_block(l).value, expected);
    }
}

TEST_F(block_map_loading, assign_drops_the_loaded_buffers) {
    map_and_log(12);
    map_and_log(65804);
    inode_image inode{};
    ASSERT_TRUE(mounted.volume().read_inode(inode_number{file.inode}, inode.data()));
    map.assign(inode);
    // The cache answers now, so only the answers are checked.
    EXPECT_EQ(map.map_block(12).value, file.data.at(12));
    // 131340 needs other level 2 and level 3 blocks than 65804, the last triple lookup before
    // assign, so this walks down the tree again from the inode's slot.
    EXPECT_EQ(map.map_block(131340).value, file.data.at(131340));
}

TEST(block_map, a_zero_index_pointer_is_a_hole_for_its_whole_range) {
    mapped_file file{65804};  // only the triple tree exists
    mounted_memory_volume mounted(file.builder.image());
    inode_image inode{};
    ASSERT_TRUE(mounted.volume().read_inode(inode_number{file.inode}, inode.data()));
    block_map map(mounted.volume());
    map.assign(inode);
    // Taken after the inode was read and assigned, so that only reads made by the lookups can move
    // the count.
    const std::size_t mark = mounted.device().reads.size();
    // The next four lookups are the first and last blocks of the single and double ranges, whose
    // slots 12 and 13 are zero in this inode.
    EXPECT_EQ(map.map_block(12).value, 0u);
    EXPECT_EQ(map.map_block(267).value, 0u);
    EXPECT_EQ(map.map_block(268).value, 0u);
    EXPECT_EQ(map.map_block(65803).value, 0u);
    EXPECT_EQ(mounted.device().reads.size(), mark) << "no index block to read";
    EXPECT_EQ(map.map_block(65804).value, file.data.at(65804));
    EXPECT_EQ(map.map_block(131340).value, 0u) << "level 1 entry 1 is zero";
}

// A bad pointer is tried at two depths: 5000 in the inode's own slot 12, and 2048 in entry 0 of
// the double tree's level 1 block, which the lookup of 268 follows. With 2048 blocks the last
// valid number is 2047, so the second is the first one past the end.
TEST(block_map, index_pointers_outside_the_volume_are_refused) {
    mapped_file file{12, 268};
    // Both pointers are changed before the image is taken for mounting.
    file.builder.set_inode_block(file.inode, 12, 5000);
    file.builder.put_u32(file.builder.block_offset(file.builder.inode_block(file.inode, 13)), 2048);
    mounted_memory_volume mounted(file.builder.image());
    inode_image inode{};
    ASSERT_TRUE(mounted.volume().read_inode(inode_number{file.inode}, inode.data()));
    block_map map(mounted.volume());
    map.assign(inode);
    for (auto [logical, bad] : {std::pair{12u, 5000u}, std::pair{268u, 2048u}}) {
        SCOPED_TRACE(logical);
        try {
            map.map_block(logical);
            ADD_FAILURE() << "no error";
        } catch (const ext2fs::ext2fs_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Attempting to read block " + std::to_string(bad) + " (block count: 2048)" + corrupt);
        }
    }
}

// A read that failed must leave nothing behind that counts as loaded, or the second lookup would
// answer from a buffer that was never filled. The single index block fails at the top of its tree,
// the level 2 block only after level 1 was read.
TEST(block_map, a_failed_index_read_throws_and_is_retried_later) {
    mapped_file file{12, 13, 268};
    mounted_memory_volume mounted(file.builder.image());
    inode_image inode{};
    ASSERT_TRUE(mounted.volume().read_inode(inode_number{file.inode}, inode.data()));
    block_map map(mounted.volume());
    map.assign(inode);
    const std::uint32_t single = file.builder.inode_block(file.inode, 12);
    const std::uint32_t level2 = file.builder.index_entry(file.builder.inode_block(file.inode, 13), 0);
    for (std::uint32_t failing : {single, level2}) {
        SCOPED_TRACE(failing);
        // The range covers the bytes of this one index block, so other reads still succeed.
        mounted.device().fail_reads(std::int64_t{failing} * 1024, std::int64_t{failing + 1} * 1024);
        const std::uint32_t logical = failing == single ? 12 : 268;
        try {
            map.map_block(logical);
            ADD_FAILURE() << "no error";
        } catch (const ext2fs::ext2fs_error& e) {
            EXPECT_EQ(std::string(e.what()), "Can't read index block " + std::to_string(failing) + corrupt);
        }
        mounted.device().clear_failures();
        EXPECT_EQ(map.map_block(logical).value, file.data.at(logical));
    }
    // 13 is entry 1 of the single index block, next to 12, and must still be right after the
    // lookups in the double tree.
    EXPECT_EQ(map.map_block(13).value, file.data.at(13));
}

TEST(block_map, logical_blocks_beyond_the_triple_tree_are_refused) {
    mapped_file file{0};
    mounted_memory_volume mounted(file.builder.image());
    block_map map(mounted.volume());
    // An inode without block pointers is enough here. A block inside the tree would be a hole and
    // give 0, so the error can only come from the block number being out of range.
    map.assign(inode_image{});
    EXPECT_THROW(map.map_block(65804 + 16777216), ext2fs::ext2fs_error);
}

}  // namespace
