// Volumes made by mke2fs -t ext4 in the variants modern mode reads, through the
// whole stack from the image file, against what debugfs and dumpe2fs say of
// the same image: listings in order, kinds, 64-bit sizes and times, contents,
// where the descriptor blocks lie; and classic mode's refusal of them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "disk/partition.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/debugfs_reference.h"
#include "tests/support/test_env.h"

namespace {

// Each image in this directory is opened from its file, walked with list_tree and read with
// ext2_file_reader, then held against reference files that share its base name. The fixture builds
// that base name from the variant, while read_facts, text_of and child_named turn the references
// and the walked tree into values to compare. Inode numbers join the two sides: facts and dumps
// are looked up by the number the walk found. One test checks that the images have the structures
// the others rely on, and the last one mounts in classic mode to see the refusal.
std::string images_dir() { return test_env::tmp_dir() + "/ext4_images/"; }

constexpr program_mode modern_mount = program_mode::modern;

struct ext4_facts {
    std::string type;
    std::uint64_t size = 0;
    std::int64_t atime = 0, ctime = 0, mtime = 0;
    std::uint32_t flags = 0;
};

// The columns are inode, type, size, atime, ctime, mtime and flags, the last in hexadecimal. A row
// with another number of fields is reported as a failure and skipped, so the rest still loads; a
// repeated inode replaces its earlier row.
std::map<std::uint32_t, ext4_facts> read_facts(const std::string& path) {
    std::map<std::uint32_t, ext4_facts> facts;
    for (const auto& row : read_tsv(path)) {
        EXPECT_EQ(row.size(), 7u);
        if (row.size() != 7) continue;
        facts[static_cast<std::uint32_t>(std::stoul(row[0]))] = {
            row[1],
            std::stoull(row[2]),
            std::stoll(row[3]),
            std::stoll(row[4]),
            std::stoll(row[5]),
            static_cast<std::uint32_t>(std::stoul(row[6], nullptr, 16))};
    }
    return facts;
}

// A file that cannot be opened fails the test and gives an empty string. Binary mode keeps line
// ends as they are, which the comparison with the .htree text needs.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The tab after the name makes the match exact: a search for "old" does not find "older". The
// pointer leads into tree, so that vector must outlive it unchanged; nullptr means no such entry.
const directory_child* child_named(const std::vector<listed_child>& tree, const std::string& dir,
                                   const std::string& name) {
    for (const listed_child& entry : tree)
        if (entry.line.rfind(dir + "\t" + name + "\t", 0) == 0) return &entry.child;
    return nullptr;
}

struct variant {
    const char* name;
    std::uint32_t block_size;
    std::uint32_t descriptor_size;
    std::size_t many_entries;
    int htree_levels;  // below the root, of /many
};

class ext4_image : public ::testing::TestWithParam<variant> {
protected:
    // GetParam() works in this initialiser because googletest sets the parameter before it
    // constructs the fixture.
    std::string base = images_dir() + GetParam().name;
};

TEST_P(ext4_image, mounts_with_the_geometry_mke2fs_gave_it) {
    opened_image image(base + ".img", modern_mount);
    ext2_volume& volume = image.volume();
    EXPECT_EQ(volume.block_size(), GetParam().block_size);
    EXPECT_EQ(volume.inode_size(), 256u);
    EXPECT_EQ(volume.descriptor_size(), GetParam().descriptor_size);
    EXPECT_EQ(volume.mount_warning(), "");
    std::vector<std::uint64_t> theirs;
    for (const auto& row : read_tsv(base + ".descriptors")) theirs.push_back(std::stoull(row.at(0)));
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(volume.descriptor_block_numbers(), theirs) << "descriptor blocks as dumpe2fs gives them";
}

TEST_P(ext4_image, every_directory_lists_as_debugfs_lists_it) {
    opened_image image(base + ".img", modern_mount);
    const std::vector<listed_child> ours = list_tree(image.volume());
    const std::vector<std::string> theirs = listing_lines(base + ".listing");
    // /many alone has many_entries children, so a listing no longer than that is incomplete. The
    // loop stops at the first differing line, and the size comparison after it catches a tail that
    // only one side has.
    ASSERT_GT(theirs.size(), GetParam().many_entries);
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
        ASSERT_EQ(ours[i].line, theirs[i]) << "entry " << i;
    EXPECT_EQ(ours.size(), theirs.size());
}

TEST_P(ext4_image, kinds_sizes_times_and_contents_match_debugfs) {
    opened_image image(base + ".img", modern_mount);
    const auto facts = read_facts(base + ".inodes");
    const std::vector<listed_child> ours = list_tree(image.volume());
    int compared = 0;
    for (const listed_child& entry : ours) {
        const directory_child& c = entry.child;
        SCOPED_TRACE(entry.line);
        const auto found = facts.find(c.inode_number);
        ASSERT_NE(found, facts.end());
        const ext4_facts& f = found->second;
        EXPECT_EQ(kind_from_mode(inode_mode(c.inode)), kind_of_debugfs_type(f.type));
        EXPECT_EQ(full_size(c.inode, c.extra), f.size);
        EXPECT_EQ(full_atime(c.inode, c.extra), f.atime);
        EXPECT_EQ(full_ctime(c.inode, c.extra), f.ctime);
        EXPECT_EQ(full_mtime(c.inode, c.extra), f.mtime);
        // Files above 16 MiB are left to the tests of the 5 GiB file.
        if (f.type != "regular" || f.size > (16u << 20)) continue;
        ext2_file_reader reader(image.volume(), block_caching::off);
        ASSERT_TRUE(reader.open(inode_number{c.inode_number}));
        // The inline flag is tested first, so it decides if both are set; with neither, the block
        // map is expected.
        const content_layout expected = (f.flags & inode_flag::inline_data) ? content_layout::inline_data
                                        : (f.flags & inode_flag::extents)   ? content_layout::extents
                                                                            : content_layout::block_map;
        EXPECT_EQ(reader.layout(), expected);
        if (f.size == 0) continue;
        expect_content_matches_dump(image.volume(), c, base + ".dump/" + std::to_string(c.inode_number));
        ++compared;
    }
    // Keeps the test from passing because the loop skipped nearly everything. A file with several
    // hard links counts once for each name.
    EXPECT_GT(compared, 320);
}

// ext4 keeps a signed 32-bit second and two epoch bits that count multiples of 2^32. The 2100 date
// is 4294967296 - 187147329, a negative second in epoch 1; the 2400 date is 3 * 4294967296 +
// 684563712. Without the epoch they would read as dates in 1964 and 1991.
TEST_P(ext4_image, dates_before_1970_and_after_2038_keep_their_epoch) {
    opened_image image(base + ".img", modern_mount);
    const std::vector<listed_child> tree = list_tree(image.volume());
    struct {
        const char* name;
        std::int64_t mtime;
    } const cases[] = {
        {"older", -2147483640},  // 1901-12-13 20:46:00, near the earliest
        {"old", -302443200},     // 1960-06-01 12:00:00
        {"future", 4107819967},  // 2100-03-04 05:06:07, epoch 1
        {"far", 13569465600},    // 2400-01-01 00:00:00, epoch 3
    };
    const auto facts = read_facts(base + ".inodes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const directory_child* child = child_named(tree, "/dates", c.name);
        ASSERT_NE(child, nullptr);
        // Checked first, to tell a wrong date in the image from a wrong reading of it.
        EXPECT_EQ(facts.at(child->inode_number).mtime, c.mtime) << "as debugfs reads it";
        EXPECT_EQ(full_mtime(child->inode, child->extra), c.mtime);
    }
}

TEST_P(ext4_image, the_5_gib_file_reads_as_its_source) {
    opened_image image(base + ".img", modern_mount);
    const std::vector<listed_child> tree = list_tree(image.volume());
    const directory_child* huge = child_named(tree, "/", "huge");
    ASSERT_NE(huge, nullptr);
    // Held in 64 bits, since 5 * gib = 5368709120 does not fit in 32; divided by 2^32 it gives the
    // high half of 1 expected below.
    const std::uint64_t gib = 1u << 30;
    // mke2fs -d leaves the inline variant's copy 3 bytes short: debugfs decides.
    const std::uint64_t size = read_facts(base + ".inodes").at(huge->inode_number).size;
    ASSERT_GE(size, 5 * gib);
    EXPECT_EQ(full_size(huge->inode, huge->extra), size);
    EXPECT_EQ(huge->extra.size_high, 1u) << "the high half, which classic mode leaves alone";

    ext2_file_reader reader(image.volume(), block_caching::off);
    ASSERT_TRUE(reader.open(inode_number{huge->inode_number}));
    std::ifstream source(images_dir() + "tree/huge", std::ios::binary);
    ASSERT_TRUE(source);
    // Windows around every piece of data, a hole, and the end.
    for (std::uint64_t at :
         {std::uint64_t{0}, 4 * gib - (1u << 20), 4 * gib + (1u << 19), 2 * gib, size - (1u << 20)}) {
        SCOPED_TRACE(at);
        // The two fillers differ, so a read that leaves its buffer alone shows as a mismatch. The
        // window from 4 GiB - 1 MiB crosses the 32-bit offset limit; the one from size - 1 MiB is
        // cut to n = 1 MiB.
        std::vector<char> ours(2u << 20, 'x'), theirs(2u << 20, 'y');
        const std::uint64_t n = std::min<std::uint64_t>(ours.size(), reader.size() - at);
        reader.read(at, n, ours.data());
        source.clear();
        source.seekg(static_cast<std::streamoff>(at));
        source.read(theirs.data(), static_cast<std::streamsize>(n));
        ASSERT_EQ(static_cast<std::uint64_t>(source.gcount()), n);
        EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(n), theirs.begin()));
    }
}

TEST_P(ext4_image, hashed_directory_and_extent_trees_are_what_the_tests_assume) {
    // The premises: without them the listings above would not exercise
    // index nodes, uninitialised extents or deep trees.
    const auto facts = read_facts(base + ".inodes");
    opened_image image(base + ".img", modern_mount);
    const std::vector<listed_child> tree = list_tree(image.volume());
    const directory_child* many = child_named(tree, "/", "many");
    ASSERT_NE(many, nullptr);
    EXPECT_TRUE(facts.at(many->inode_number).flags & 0x1000) << "/many is hashed";
    EXPECT_EQ(text_of(base + ".htree"), "levels " + std::to_string(GetParam().htree_levels) + "\n");
    std::size_t in_many = 0;
    // Adds 1 for each line whose directory is /many itself; the tab keeps out longer paths.
    for (const listed_child& entry : tree) in_many += entry.line.rfind("/many\t", 0) == 0;
    EXPECT_EQ(in_many, GetParam().many_entries);
    const std::string extents = text_of(base + ".extents");
    EXPECT_NE(extents.find("Uninit"), std::string::npos) << "/prealloc has an uninitialised extent";
    // The text looked for is a level and the tree's depth. Nodes of 1 KiB hold fewer entries than
    // those of 4 KiB, so depth 2 is expected there and depth 1 elsewhere.
    const bool deep = extents.find(GetParam().block_size == 1024 ? " 0/ 2 " : " 0/ 1 ") != std::string::npos;
    EXPECT_TRUE(deep) << "/fragmented has index levels";
}

// Each name is the test's suffix and also the base name of the variant's files, so the two must
// agree. 20000 entries need a level below the root in the 1 KiB blocks of "k1", but none in the 4
// KiB blocks of "defaults".
INSTANTIATE_TEST_SUITE_P(mke2fs, ext4_image,
                         ::testing::Values(variant{"defaults", 4096, 64, 20000, 0}, variant{"k1", 1024, 64, 20000, 1},
                                           variant{"no64bit", 4096, 32, 2000, 0}, variant{"inline", 4096, 64, 2000, 0},
                                           variant{"meta_bg", 1024, 64, 2000, 0}, variant{"k4", 4096, 64, 2000, 0},
                                           variant{"sparse_super2", 4096, 64, 2000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ext4_inline, small_files_and_a_directory_live_in_their_inodes) {
    opened_image image(images_dir() + "inline.img", modern_mount);
    const std::vector<listed_child> tree = list_tree(image.volume());
    int inline_files = 0;
    for (const listed_child& entry : tree) {
        if (!inode_is_regular(entry.child.inode)) continue;
        ext2_file_reader reader(image.volume(), block_caching::on);
        ASSERT_TRUE(reader.open(inode_number{entry.child.inode_number}));
        inline_files += reader.layout() == content_layout::inline_data;
    }
    EXPECT_GT(inline_files, 250);
    // debugfs makes directories inline on such a volume; its two files are listed.
    const directory_child* made = child_named(tree, "/", "made_by_debugfs");
    ASSERT_NE(made, nullptr);
    ext2_file_reader reader(image.volume(), block_caching::on);
    ASSERT_TRUE(reader.open(inode_number{made->inode_number}));
    EXPECT_EQ(reader.layout(), content_layout::inline_data);
    EXPECT_NE(child_named(tree, "/made_by_debugfs", "second"), nullptr);
}

TEST(ext4_whole_file, the_5_gib_file_read_end_to_end_equals_its_source) {
    opened_image image(images_dir() + "defaults.img", modern_mount);
    const std::vector<listed_child> tree = list_tree(image.volume());
    const directory_child* huge = child_named(tree, "/", "huge");
    ASSERT_NE(huge, nullptr);
    ext2_file_reader reader(image.volume(), block_caching::off);
    ASSERT_TRUE(reader.open(inode_number{huge->inode_number}));
    std::ifstream source(images_dir() + "tree/huge", std::ios::binary);
    constexpr std::size_t chunk = 4u << 20;
    std::vector<char> ours(chunk), theirs(chunk);
    // The source is read straight on without seeking. It keeps level with at because every chunk
    // but the last moves both by 4 MiB.
    std::uint64_t at = 0;
    for (; at < reader.size(); at += chunk) {
        const std::uint64_t n = std::min<std::uint64_t>(chunk, reader.size() - at);
        reader.read(at, n, ours.data());
        source.read(theirs.data(), static_cast<std::streamsize>(n));
        ASSERT_EQ(static_cast<std::uint64_t>(source.gcount()), n);
        ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(n), theirs.begin()))
            << "in the chunk at " << at;
    }
    // The last step adds a whole chunk even when n was smaller, so at ends on the size rounded up
    // to 4 MiB: 5368709120 + 4194304 = 5372903424. The file is thus longer than 5 GiB by at most
    // one chunk, and a loop that never ran fails here.
    EXPECT_EQ(at, 5 * (std::uint64_t{1} << 30) + chunk);
}

TEST(ext4_classic, classic_mode_refuses_an_ext4_volume_for_its_inode_size) {
    try {
        // With no mode given, opened_image takes classic, and its constructor has to throw. FAIL
        // returns from the test without throwing, so the handler below cannot swallow it.
        opened_image image(images_dir() + "defaults.img");
        FAIL() << "mounted";
    } catch (const ext2fs::ext2fs_error& e) {
        EXPECT_EQ(std::string(e.what()), "EXT2-fs: unsupported inode size., may be your filesystem corrupt.");
    }
}

}  // namespace
