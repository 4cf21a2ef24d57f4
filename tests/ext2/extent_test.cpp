// Extent trees: the checks of one node, reads through holes and levels, damage by place.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ext2/extent_node.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/modern_volume.h"

namespace {

// Checks extent trees at two depths of the stack. The extent_checks table builds the raw bytes of
// one node and hands them straight to check_extent_node. The other tests lay an extent_file out in
// a builder, put a tree over it, mount the image and read through ext2_file_reader, so a node's
// damage has to come out as an error naming its place. Each of these tests finishes its changes to
// the builder before it takes the image.
struct extent_check_case {
    const char* name;
    // A node is a 12-byte header and 12-byte entries, so 60 bytes hold (60 - 12) / 12 = 4 and 1024
    // bytes hold 84. The rows with max 5 and max 85 are one over.
    std::uint32_t node_size;
    // The rows for a 60-byte root give -1, which lets depth 0 and depth 1 both pass. The rows for
    // a block give the depth the parent calls for.
    int expected_depth;
    // Header fields, written as given and not derived from extents, so a row can claim 4 entries
    // under a max of 3 and supply none.
    std::uint16_t depth, entries, max;
    // In a row of depth 1 the target is the child's block and the length is not written.
    std::vector<builder_extent> extents;
    extent_damage expected;
};

class extent_checks : public ::testing::TestWithParam<extent_check_case> {};

TEST_P(extent_checks, name_the_damage) {
    const extent_check_case& c = GetParam();
    // The 64 zero bytes of slack keep slots just past the node inside the buffer: five entries in
    // a 60-byte root would end at 12 + 5 * 12 = 72.
    std::vector<std::uint8_t> node(c.node_size + 64, 0);
    // Bytes are stored low first whatever the host's order, as the on-disk format has them.
    auto put16 = [&](std::size_t at, std::uint16_t v) { node[at] = v & 0xFF, node[at + 1] = v >> 8; };
    auto put32 = [&](std::size_t at, std::uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    // A row has no field for the magic, so its name selects the wrong one. The std::string makes
    // this a comparison of text and not of pointers.
    put16(0, c.name == std::string("bad_magic") ? 0xF30B : 0xF30A);
    put16(2, c.entries);
    put16(4, c.max);
    put16(6, c.depth);
    for (std::size_t i = 0; i < c.extents.size(); ++i) {
        const std::size_t at = 12 + 12 * i;
        put32(at, c.extents[i].logical);
        // The two kinds of entry split the 48-bit block number differently. A leaf has the high 16
        // bits at 6 and the low 32 at 8, after the length; an index has the low 32 at 4 and the
        // high 16 at 8. A leaf target of 2^32 + 10 therefore stores 1 and then 10.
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
    // With 2 as the lowest valid block, both block 0 and block 1 are refused as targets.
    bounds.first_valid_block = 2;
    bounds.blocks_count = 1000;
    EXPECT_EQ(check_extent_node(node.data(), bounds), c.expected)
        << extent_damage_text(check_extent_node(node.data(), bounds));
}

// Lengths above 32768 mark uninitialised extents, so 32768 + 2 is two blocks. Exactly 32768 is an
// initialised extent of that many blocks, which from block 10 runs past the 1000 of the volume and
// so is not reported as empty. Likewise 995 + 10 = 1005 is too far, 0xFFFFFFF0 + 32 passes 2^32 by
// 16, and an extent covering blocks 0-2 overlaps one starting at 2.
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
    {"extent_with_high_bits_past_the_volume",
     60,
     -1,
     0,
     1,
     4,
     {{0, 1, (1ull << 32) + 10}},
     extent_damage::outside_volume},
    {"index_child_outside_the_volume", 60, -1, 1, 1, 4, {{0, 0, 1000}}, extent_damage::outside_volume},
};

INSTANTIATE_TEST_SUITE_P(nodes, extent_checks, ::testing::ValuesIn(extent_check_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks 0-2 data, 3-4 a hole, 5-6 uninitialised, 7 data; the size ends inside block 8 (a hole).
struct extent_file {
    // Members initialise in declaration order, so the builder exists before an inode and blocks
    // are taken from it. The damage table writes out inode 11 and block 28, which ties it to the
    // allocations made here.
    volume_builder builder = modern_builder();
    std::string content = pattern(8 * 1024 + 100);
    std::uint32_t n = builder.new_inode();
    std::uint32_t first = builder.allocate_blocks(8);

    extent_file() {
        builder.set_inode(n, 0100644, static_cast<std::uint32_t>(content.size()));
        builder.put_bytes(builder.block_offset(first), content.substr(0, 3 * 1024));
        builder.put_bytes(builder.block_offset(first + 7), content.substr(7 * 1024, 1024));
        // The uninitialised blocks hold bytes that must not show.
        builder.put_bytes(builder.block_offset(first + 5), std::string(2048, 'U'));
        // From here content is the expected result of a read: blocks 3-6, the hole and the
        // uninitialised pair, become zeros, and so do the 100 bytes in block 8.
        for (std::size_t i = 3 * 1024; i < 7 * 1024; ++i) content[i] = 0;
        for (std::size_t i = 8 * 1024; i < content.size(); ++i) content[i] = 0;
    }
    // The extents are returned and not written, so that each test can put them in the root or
    // spread them over leaves.
    std::vector<builder_extent> extents() const {
        return {{0, 3, first}, {5, 32768 + 2, first + 5}, {7, 1, first + 7}};
    }
};

TEST(extents, holes_and_uninitialised_extents_read_as_zeros_in_a_root_leaf) {
    extent_file file;
    file.builder.set_extent_root(file.n, 0, file.extents());
    modern_volume mounted(file.builder.image());
    for (block_caching caching : {block_caching::off, block_caching::on}) {
        EXPECT_EQ(read_all(mounted.volume(), file.n, caching), file.content);
    }
    ext2_file_reader reader(mounted.volume(), block_caching::on);
    ASSERT_TRUE(reader.open(inode_number{file.n}));
    EXPECT_EQ(reader.layout(), content_layout::extents);
    std::string middle(1500, 'x');
    // Starts 600 bytes into block 2, so it takes 424 bytes of data, the 1024 of hole block 3 and
    // 52 of block 4. The 'x' filling would show wherever the reader skipped a hole without writing
    // zeros.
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
    // Each index entry carries the first logical block of its leaf: 0-6 are looked up in leaf_a, 7
    // and the hole at 8 in leaf_b.
    file.builder.set_extent_root(file.n, 1, {{0, 0, leaf_a}, {7, 0, leaf_b}});
    modern_volume mounted(file.builder.image());
    EXPECT_EQ(read_all(mounted.volume(), file.n), file.content);
    // Several blocks are mapped through this leaf, yet the device may see it read only once.
    EXPECT_EQ(mounted.device().reads_of_block(leaf_a, 1024), 1);
    EXPECT_EQ(mounted.device().reads_of_block(leaf_b, 1024), 1);
}

TEST(extents, classic_mode_reads_the_same_inode_as_a_block_map) {
    volume_builder builder;  // 128-byte inodes, which classic mode reads
    const std::uint32_t n = builder.add_extent_file(pattern(3000));
    for (program_mode mode : {program_mode::classic, program_mode::modern}) {
        memory_device device(builder.image());
        physical_disk disk(device, ext2_volume::mount_factory({mode}), mode);
        disk.open(drive_number{0});
        ext2_file_reader reader(dynamic_cast<ext2_volume&>(*disk.partition(0).fs()), block_caching::off);
        ASSERT_TRUE(reader.open(inode_number{n}));
        // The test stops at the layout. Nothing is read through the block map, whose numbers would
        // be the bytes of an extent node.
        EXPECT_EQ(reader.layout(), mode == program_mode::modern ? content_layout::extents : content_layout::block_map);
    }
}

struct extent_damage_case {
    const char* name;
    // Gets a file whose inode has no extent root yet, so each case writes its own before or after
    // the damage.
    std::function<void(extent_file&)> damage;
    std::string expected;  // opening and reading the file
};

class extent_tree_damage : public ::testing::TestWithParam<extent_damage_case> {};

TEST_P(extent_tree_damage, is_refused_with_its_place) {
    extent_file file;
    GetParam().damage(file);
    modern_volume mounted(file.builder.image());
    EXPECT_EQ(read_outcome(mounted.volume(), file.n), GetParam().expected);
}

std::string tree_damage(std::uint32_t n, const std::string& where, extent_damage damage) {
    return "Damaged extent tree of inode " + std::to_string(n) + " " + where + ": " + extent_damage_text(damage) +
           corrupt;
}

const extent_damage_case extent_damage_cases[] = {
    {"root_without_magic",
     [](extent_file& f) {
         f.builder.set_extent_root(f.n, 0, f.extents());
         // Byte 40 of the inode is where the root node starts, so this clears its magic. It has to
         // follow set_extent_root, which writes the node.
         f.builder.put_u16(f.builder.inode_offset(f.n) + 40, 0);
     },
     tree_damage(11, "in the inode", extent_damage::bad_magic)},
    {"leaf_below_at_the_wrong_depth",
     [](extent_file& f) {
         const std::uint32_t leaf = f.builder.allocate_block();
         // A root of depth 1 calls for a child of depth 0, but this node claims 1.
         f.builder.write_extent_node(leaf, 1, {});
         f.builder.set_extent_root(f.n, 1, {{0, 0, leaf}});
     },
     tree_damage(11, "in block 28", extent_damage::wrong_depth)},
    {"leaf_below_with_an_extent_outside_the_volume",
     [](extent_file& f) {
         const std::uint32_t leaf = f.builder.allocate_block();
         f.builder.write_extent_node(leaf, 0, {{0, 1, 600}});
         f.builder.set_extent_root(f.n, 1, {{0, 0, leaf}});
     },
     tree_damage(11, "in block 28", extent_damage::outside_volume)},
    {"index_pointing_at_itself_ends",
     [](extent_file& f) {
         const std::uint32_t node = f.builder.allocate_block();
         // The root of depth 2 accepts this node at depth 1. Following its entry leads back to the
         // same block, where depth 0 is now expected, so the depth check ends the loop.
         f.builder.write_extent_node(node, 1, {{0, 0, node}});
         f.builder.set_extent_root(f.n, 2, {{0, 0, node}});
     },
     tree_damage(11, "in block 28", extent_damage::wrong_depth)},
    {"size_beyond_2_to_the_32_blocks",
     [](extent_file& f) {
         f.builder.set_extent_root(f.n, 0, f.extents());
         // Sets the high half of the size: 0x401 * 2^32 + 8292 = 4402341486692. The limit in the
         // message is 2^32 blocks of 1024 bytes.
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
    // Set after mounting and limited to the leaf's own bytes, so the failure can only come from
    // reading that node.
    mounted.device().fail_reads(std::int64_t{leaf} * 1024, std::int64_t{leaf + 1} * 1024);
    EXPECT_EQ(read_outcome(mounted.volume(), file.n),
              "Can't read extent block " + std::to_string(leaf) + " of inode 11" + corrupt);
}

}  // namespace
