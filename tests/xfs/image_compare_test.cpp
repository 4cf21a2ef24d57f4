// Each image of the fixture lists, reads and links exactly as the kernel's
// read-only mount of it shows: names in the volume's order, kinds, inodes, link
// counts, sizes, mtimes to the nanosecond, bytes and data ranges.
#include <algorithm>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_env.h"
#include "tests/support/image_file_bytes.h"
#include "tests/xfs/tree_listing.h"
#include "xfs/xfs_volume.h"

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class image_compare : public testing::TestWithParam<const char*> {};

TEST_P(image_compare, lists_and_reads_as_the_kernel_mount) {
    std::string name = GetParam();
    image_file_bytes bytes(test_env::fixture_file("xfs_images", name + ".img"));
    xfs_volume volume(bytes, name);
    std::string expected = file_text(test_env::fixture_file("xfs_images", name + ".listing"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(tree_listing(volume), expected);
    EXPECT_EQ(volume.warnings().empty(), name != "dirty");
}

// Every name of every directory form found again through the hash index, and
// names that are not there (a near miss, one of the same hash length) not found.
TEST_P(image_compare, every_name_is_found_through_the_hash_index) {
    std::string name = GetParam();
    image_file_bytes bytes(test_env::fixture_file("xfs_images", name + ".img"));
    xfs_volume volume(bytes, name);
    xfs_inode root = volume.root();
    if (!volume.find(root, "forms")) GTEST_SKIP() << "no forms folder";
    xfs_inode forms = volume.inode(volume.find(root, "forms")->inode);
    for (const char* form : {"short", "block", "leaf", "node", "tree"}) {
        SCOPED_TRACE(form);
        xfs_inode dir = volume.inode(volume.find(forms, form).value().inode);
        std::vector<xfs_dir_entry> entries = volume.entries(dir);
        ASSERT_FALSE(entries.empty());
        for (const xfs_dir_entry& e : entries) {
            std::optional<xfs_dir_entry> found = volume.find(dir, e.name);
            ASSERT_TRUE(found) << e.name;
            EXPECT_EQ(found->inode, e.inode) << e.name;
        }
        EXPECT_FALSE(volume.find(dir, entries.front().name + "x"));
        EXPECT_FALSE(volume.find(dir, "entry_with_a_fairly_long_name_0"));
        EXPECT_FALSE(volume.find(dir, ".."));
    }
}

INSTANTIATE_TEST_SUITE_P(xfs, image_compare,
                         testing::Values("default", "features", "block1k", "dir64k", "inode1k", "dirty"),
                         [](const auto& info) { return std::string(info.param); });

// What a prototype copies of its source: path and kind, and for files and
// links the size and the bytes or target; lines sorted, as the orders differ.
std::vector<std::string> content_lines(const std::string& listing) {
    std::vector<std::string> out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() < 6) continue;
        std::string kept = f[0] + "\t" + f[1];
        if ((f[1] == "f" || f[1] == "l") && f.size() > 6) kept += "\t" + f[4] + "\t" + f[6];
        out.push_back(kept);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(image_compare, version_4_volume_holds_the_tree_it_was_made_from) {
    image_file_bytes bytes(test_env::fixture_file("xfs_images", "v4.img"));
    xfs_volume volume(bytes, "v4");
    EXPECT_EQ(volume.superblock().version, 4);
    EXPECT_FALSE(volume.superblock().has_crc);
    std::vector<std::string> ours = content_lines(tree_listing(volume));
    // The prototype leaves out names with blanks; so does the reference.
    ours.erase(std::remove_if(ours.begin(), ours.end(),
                              [](const std::string& l) { return l.substr(0, l.find('\t')).find(' ') != std::string::npos; }),
               ours.end());
    std::vector<std::string> expected = content_lines(file_text(test_env::fixture_file("xfs_images", "v4.tree-listing")));
    ASSERT_GT(expected.size(), 6000u);
    EXPECT_EQ(ours, expected);
}

}  // namespace
