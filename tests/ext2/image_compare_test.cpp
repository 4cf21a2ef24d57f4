// Volumes made by mke2fs and debugfs, read through the whole stack from an
// image file, against what debugfs says of the same image: every directory's
// names in order, inode numbers, modes, kinds, sizes, times and contents.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "disk/partition.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/debugfs_reference.h"
#include "tests/support/test_env.h"

namespace {

// Reads prepared images and holds the results against reference files that share each image's base
// name: a listing of every entry in order, a table of inode facts, and a dump of each regular file
// named by its inode number. The debugfs_image suite repeats its tests for four images; list_tree
// supplies the entries, which are then compared line by line or looked up by inode. The two
// geometry tests check single values and a far offset. All images must exist before the tests run.
std::string images_dir() { return test_env::tmp_dir() + "/ext2_images/"; }

struct inode_facts {
    std::string type;
    std::uint32_t size = 0;
    std::int32_t atime = 0, ctime = 0, mtime = 0;
};

class debugfs_image : public ::testing::TestWithParam<const char*> {
protected:
    std::string name = GetParam();
    std::string base = images_dir() + name;
};

TEST_P(debugfs_image, every_directory_lists_as_debugfs_lists_it) {
    opened_image image(base + ".img");
    const std::vector<listed_child> ours = list_tree(image.volume());
    const std::vector<std::string> theirs = listing_lines(base + ".listing");
    // Keeps an empty or cut-off listing from passing as a match.
    ASSERT_GT(theirs.size(), 300u);
    // The shorter length bounds the loop so neither vector is overrun. It stops at the first
    // difference, because one missing entry would shift all that follow; a difference in length
    // alone is left to the check after it.
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        ASSERT_EQ(ours[i].line, theirs[i]) << "entry " << i;
    EXPECT_EQ(ours.size(), theirs.size());
}

TEST_P(debugfs_image, kinds_sizes_times_and_contents_match_debugfs) {
    opened_image image(base + ".img");
    std::map<std::uint32_t, inode_facts> facts;
    for (const auto& row : read_tsv(base + ".inodes")) {
        ASSERT_EQ(row.size(), 6u);
        // Filled by position, so the columns after the inode number must keep the order of the
        // members: type, size, atime, ctime, mtime.
        facts[static_cast<std::uint32_t>(std::stoul(row[0]))] = {row[1], static_cast<std::uint32_t>(std::stoul(row[2])),
                                                                 std::stoi(row[3]), std::stoi(row[4]),
                                                                 std::stoi(row[5])};
    }
    const std::vector<listed_child> ours = list_tree(image.volume());
    int regular_files = 0;
    for (const listed_child& entry : ours) {
        const directory_child& c = entry.child;
        SCOPED_TRACE(entry.line);
        // Has to come before the lookup below, since operator[] would insert empty facts for an
        // unknown inode.
        ASSERT_EQ(facts.count(c.inode_number), 1u);
        const inode_facts& f = facts[c.inode_number];
        EXPECT_EQ(kind_from_mode(inode_mode(c.inode)), kind_of_debugfs_type(f.type));
        EXPECT_EQ(inode_size(c.inode), f.size);
        EXPECT_EQ(inode_atime(c.inode), f.atime);
        EXPECT_EQ(inode_ctime(c.inode), f.ctime);
        EXPECT_EQ(inode_mtime(c.inode), f.mtime);
        if (f.type == "regular") {
            ++regular_files;
            expect_content_matches_dump(image.volume(), c, base + ".dump/" + std::to_string(c.inode_number));
        }
    }
    EXPECT_GT(regular_files, 300);
}

TEST_P(debugfs_image, deleted_entry_leaves_an_unused_record_that_is_passed_over) {
    opened_image image(base + ".img");
    ext2_volume& volume = image.volume();
    std::uint32_t big = 0;
    ASSERT_TRUE(directory_walk(volume, inode_number{2}, [&](const directory_child& c) {
        if (c.name == "big") big = c.inode_number;
    }));
    ext2_file_reader reader(volume, block_caching::on);
    ASSERT_TRUE(reader.open(inode_number{big}));
    std::vector<std::uint8_t> content(reader.size());
    reader.read(0, content.size(), content.data());
    // Makes sure there is a second block before its first four bytes are loaded.
    ASSERT_GT(content.size(), volume.block_size());
    // The test's premise: the second block starts with a record of inode 0.
    EXPECT_EQ(load_le32(content.data() + volume.block_size()), 0u);
    int children = 0;
    ASSERT_TRUE(directory_walk(volume, inode_number{big}, [&](const directory_child&) { ++children; }));
    // The count is exact because both mistakes would change it: stopping at the unused record
    // loses the names behind it, and reporting it adds one.
    EXPECT_EQ(children, 298);
}

TEST_P(debugfs_image, modern_mode_reads_an_ext2_volume_as_classic_mode_does) {
    opened_image classic(base + ".img");
    opened_image modern(base + ".img", program_mode::modern);
    const std::vector<listed_child> theirs = list_tree(classic.volume());
    const std::vector<listed_child> ours = list_tree(modern.volume());
    // Fatal, as the loop indexes both lists with the same number.
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(theirs[i].line);
        ASSERT_EQ(ours[i].line, theirs[i].line);
        // Compares the inode bytes themselves, before any field is interpreted.
        EXPECT_EQ(ours[i].child.inode, theirs[i].child.inode);
        // 128-byte inodes have no extra fields; only a regular file's size_high could differ.
        EXPECT_EQ(full_mtime(ours[i].child.inode, ours[i].child.extra), inode_mtime(theirs[i].child.inode));
        EXPECT_EQ(full_size(ours[i].child.inode, ours[i].child.extra), inode_size(theirs[i].child.inode));
        if (!inode_is_regular(ours[i].child.inode)) continue;
        ext2_file_reader reader(modern.volume(), block_caching::off);
        ASSERT_TRUE(reader.open(inode_number{ours[i].child.inode_number}));
        // Modern mode chooses the layout for each inode, so a file without extents is still read
        // through its block map.
        EXPECT_EQ(reader.layout(), content_layout::block_map);
    }
}

INSTANTIATE_TEST_SUITE_P(mke2fs, debugfs_image, ::testing::Values("k1", "k2", "k4", "r0"),
                         [](const auto& info) { return std::string(info.param); });

TEST(mke2fs_geometry, revision_0_and_dynamic_volumes) {
    opened_image r0(images_dir() + "r0.img");
    EXPECT_EQ(sb_rev_level(r0.volume().superblock()), 0u);
    EXPECT_EQ(r0.volume().first_inode(), 11u);
    opened_image k4(images_dir() + "k4.img");
    EXPECT_EQ(k4.volume().block_size(), 4096u);
    // With 4 KiB blocks the superblock, at byte 1024, lies inside block 0, so the data blocks
    // start there and not at 1.
    EXPECT_EQ(k4.volume().first_data_block(), 0u);
    EXPECT_EQ(k4.disk.partition(0).cache()->slot_count(), 256u);
}

TEST(mke2fs_geometry, a_block_beyond_4_gib_is_read_from_its_64_bit_offset) {
    opened_image far(images_dir() + "far.img");
    // 1310720 * 4096 is 5368709120. Cut to 32 bits that offset would be 1 GiB, and the read would
    // return some other block without failing, which is why the text is compared.
    const std::uint32_t b = 1310720;  // starts at byte 5 GiB
    ASSERT_GT(far.volume().blocks_count(), b);
    std::vector<char> block(4096);
    for (block_caching caching : {block_caching::off, block_caching::on}) {
        ASSERT_TRUE(far.volume().read_block(block_number{b}, block.data(), 4096, caching));
        EXPECT_EQ(std::string(block.data(), 18), "block beyond 4 GiB");
    }
}

}  // namespace
