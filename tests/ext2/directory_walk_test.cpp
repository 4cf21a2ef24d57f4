// The directory walk: which records become children, the check point before
// every record, and how damaged records end the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ext2fs_error.h"
#include "ext2/directory_walk.h"
#include "ext2/ext2_volume.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/memory_device.h"
#include "tests/ext2/volume_builder.h"

namespace {

// Every error text a test here expects ends with this. The tests compare the whole of what(), so
// the leading comma and the final full stop count too.
const std::string corrupt = ", may be your filesystem corrupt.";

// What one walk gave. names and inodes grow together, so the same index in both is the same child,
// and children found before an error stay in them.
struct walk_result {
    bool is_directory = false;
    std::vector<std::string> names;
    std::vector<std::uint32_t> inodes;
    std::string error;  // what() of the error that ended the walk, if any
};

// Runs directory_walk and turns an ext2fs_error into text, so that a test can check the children
// and the error of the same walk. Any other exception passes through and fails the test.
walk_result walk(ext2_volume& volume, std::uint32_t d, const std::function<bool()>& keep_going = {}) {
    walk_result result;
    try {
        result.is_directory = directory_walk(
            volume, inode_number{d},
            [&](const directory_child& child) {
                result.names.push_back(child.name);
                result.inodes.push_back(child.inode_number);
            },
            keep_going);
    } catch (const ext2fs::ext2fs_error& e) {
        // The assignment above did not complete, so is_directory is still false here, even for a
        // real directory. Tests of damaged directories therefore look at names and error.
        result.error = e.what();
    }
    return result;
}

using names = std::vector<std::string>;

// What is dropped depends on the inode a record names as well as on its name, so the subdirectory
// holds a second ".." that leads to a regular file and a record with an ordinary name that leads
// back to itself.
TEST(directory_walk, root_and_subdirectory_drop_dot_and_dot_dot_only) {
    volume_builder builder;
    const std::uint32_t file = builder.add_file("data");
    const std::uint32_t fifo = builder.add_file("", 010644);
    const std::uint32_t link = builder.add_file("target", 0120777);
    // The number is taken before the directory is laid out, because the directory's own records
    // and the root's both have to name it.
    const std::uint32_t sub = builder.new_inode();
    const std::uint32_t regular_dot_dot = builder.add_file("x");
    builder.make_directory(sub, 2, {{file, "hard link"}, {regular_dot_dot, ".."}, {sub, "self again"}});
    builder.make_directory(2, 2, {{file, "file"}, {sub, "sub"}, {fifo, "fifo"}, {link, "link"}});
    mounted_memory_volume mounted(builder.image());

    const walk_result root = walk(mounted.volume(), 2);
    EXPECT_TRUE(root.is_directory);
    EXPECT_EQ(root.error, "");
    EXPECT_EQ(root.names, (names{"file", "sub", "fifo", "link"}));
    EXPECT_EQ(root.inodes, (std::vector<std::uint32_t>{file, sub, fifo, link}));
    EXPECT_EQ(walk(mounted.volume(), 0).names, root.names) << "0 walks the root";

    // In the subdirectory ".." is a directory (the root) and dropped; a regular
    // file named ".." is not; every record naming the directory itself is.
    const walk_result inner = walk(mounted.volume(), sub);
    EXPECT_EQ(inner.error, "");
    EXPECT_EQ(inner.names, (names{"hard link", ".."}));
}

TEST(directory_walk, yields_the_inode_image_of_each_child) {
    volume_builder builder;
    const std::uint32_t file = builder.add_file(std::string(5000, 'a'), 0104755);
    // Three different values, so that swapped time fields would show. -5 lies before 1970 and
    // would come back as 4294967291 if read unsigned; 0x7FFFFFFF is the largest signed 32-bit
    // time.
    builder.set_inode_times(file, -5, 100, 0x7FFFFFFF);
    builder.make_directory(2, 2, {{file, "setuid"}});
    mounted_memory_volume mounted(builder.image());
    std::vector<directory_child> children;
    // Called directly, because walk() keeps only names and numbers and this test needs the inode
    // image handed over with the child.
    ASSERT_TRUE(
        directory_walk(mounted.volume(), inode_number{2}, [&](const directory_child& c) { children.push_back(c); }));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(inode_mode(children[0].inode), 0104755);
    EXPECT_EQ(inode_size(children[0].inode), 5000u);
    EXPECT_EQ(inode_atime(children[0].inode), -5);
    EXPECT_EQ(inode_ctime(children[0].inode), 100);
    EXPECT_EQ(inode_mtime(children[0].inode), 0x7FFFFFFF);
}

TEST(directory_walk, a_file_is_not_walked) {
    volume_builder builder;
    const std::uint32_t file = builder.add_file("data");
    mounted_memory_volume mounted(builder.image());
    int calls = 0;
    // The callback counts its calls and agrees to go on. A count of 0 below shows that the inode's
    // type is settled before the callback is first asked.
    const walk_result result = walk(mounted.volume(), file, [&] { return ++calls, true; });
    EXPECT_FALSE(result.is_directory);
    EXPECT_TRUE(result.names.empty());
    EXPECT_EQ(calls, 0);
}

TEST(directory_walk, unused_records_are_passed_over_without_reading_their_inode) {
    // The records fill three blocks of 1024 bytes: 12 + 12 + 1000 ends the first, the unused
    // record (inode 0) takes all of the second, and "b" the third. The walk reaches "b" only by
    // stepping over the unused record by its rec_len.
    volume_builder builder;
    const std::uint32_t a = builder.add_file("a");
    const std::uint32_t b = builder.add_file("b");
    // An unused record at the start of the second block, as a deletion leaves it.
    builder.raw_directory(
        2, {{2, 12, 1, "."}, {2, 12, 2, ".."}, {a, 1000, 1, "a"}, {0, 1024, 7, "deleted"}, {b, 1024, 1, "b"}});
    mounted_memory_volume mounted(builder.image());
    int checks = 0;
    const walk_result result = walk(mounted.volume(), 2, [&] { return ++checks, true; });
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.names, (names{"a", "b"}));
    EXPECT_EQ(checks, 5) << "asked before every record, the unused one included";
}

TEST(directory_walk, keep_going_false_ends_the_walk_before_the_next_record) {
    volume_builder builder;
    const std::uint32_t a = builder.add_file("a");
    const std::uint32_t b = builder.add_file("b");
    builder.make_directory(2, 2, {{a, "a"}, {b, "b"}});
    mounted_memory_volume mounted(builder.image());
    int checks = 0;
    // ".", "..", "a", then stop before "b".
    const walk_result result = walk(mounted.volume(), 2, [&] { return ++checks <= 3; });
    // Stopping on request is no failure: the walk still reports a directory and keeps the child it
    // had. The fourth check is the one that answered false.
    EXPECT_TRUE(result.is_directory);
    EXPECT_EQ(result.names, (names{"a"}));
    EXPECT_EQ(checks, 4);
}

TEST(directory_walk, an_unreadable_child_inode_ends_the_walk_after_the_earlier_children) {
    volume_builder builder;
    const std::uint32_t a = builder.add_file("a");
    // Inode 65 is one past the volume's 64. The last record names a good inode again, so its
    // absence from the result shows that the walk ended there and did not merely skip the bad
    // child.
    builder.make_directory(2, 2, {{a, "a"}, {65, "beyond"}, {a, "never"}});
    mounted_memory_volume mounted(builder.image());
    const walk_result result = walk(mounted.volume(), 2);
    EXPECT_EQ(result.names, (names{"a"}));
    EXPECT_EQ(result.error, "Attempting to read inode 65 (inode count: 64)" + corrupt);
}

// One damaged directory and the error it must give, written without the common ending, which the
// test appends.
struct damage_case {
    const char* name;
    std::vector<raw_record> records;  // after ".", ".." and "ok"
    std::int64_t size;                // i_size, or -1 for the bytes laid
    std::string error;
};

class damaged_directory : public ::testing::TestWithParam<damage_case> {};

TEST_P(damaged_directory, ends_with_an_error_after_the_good_records) {
    const damage_case& c = GetParam();
    volume_builder builder;
    const std::uint32_t ok = builder.add_file("ok");
    // Three good records of 12 bytes each, so whatever a case adds starts at byte 36, the offset
    // most of the expected errors name.
    std::vector<raw_record> records{{2, 12, 1, "."}, {2, 12, 2, ".."}, {ok, 12, 2, "ok"}};
    records.insert(records.end(), c.records.begin(), c.records.end());
    // The size given here may differ from the bytes laid, which lets a case end the directory
    // inside a record or beyond its last block.
    builder.raw_directory(2, records, c.size);
    mounted_memory_volume mounted(builder.image());
    int checks = 0;
    // A rec_len of 0 would leave a careless walk on the same record for ever. The limit of 100
    // checks turns such a loop into a failed expectation.
    const walk_result result = walk(mounted.volume(), 2, [&] { return ++checks < 100; });
    EXPECT_EQ(result.names, names{"ok"});
    EXPECT_EQ(result.error, c.error + corrupt);
    EXPECT_LT(checks, 100) << "the walk did not end at the damage";
}

// Each case breaks one bound. A header takes 8 bytes, so a 20-byte name needs 28 and a rec_len of
// 12 is too short; 36 + 1000 passes 1024; 36 + 40 passes 60; a header at 36 would end at 44, past
// 40. In the last case 36 + 988 = 1024 ends the first block exactly, so the error comes from the
// zeros after it.
const damage_case damage_cases[] = {
    {"rec_len_0",
     {{11, 0, 1, "x"}},
     1024,
     "Damaged record in directory inode 2 at byte 36 (rec_len 0, name_len 1): rec_len is 0"},
    {"unused_rec_len_0",
     {{0, 0, 0, ""}},
     1024,
     "Damaged record in directory inode 2 at byte 36 (rec_len 0, name_len 0): rec_len is 0"},
    {"rec_len_short_of_the_name",
     {{11, 12, 20, "twenty-byte-name...."}},
     1024,
     "Damaged record in directory inode 2 at byte 36 (rec_len 12, name_len 20): rec_len does not reach past "
     "the name"},
    {"rec_len_below_the_header",
     {{11, 4, 0, ""}},
     1024,
     "Damaged record in directory inode 2 at byte 36 (rec_len 4, name_len 0): rec_len does not reach past "
     "the name"},
    {"record_past_the_end",
     {{11, 1000, 1, "x"}},
     1024,
     "Damaged record in directory inode 2 at byte 36 (rec_len 1000, name_len 1): the record runs past the "
     "end of the directory"},
    {"name_past_the_end",
     {{11, 40, 30, "name-that-runs-past-the-end..."}},
     60,
     "Damaged record in directory inode 2 at byte 36 (rec_len 40, name_len 30): the record runs past the end "
     "of the directory"},
    {"header_past_the_end",
     {},
     40,
     "Damaged record in directory inode 2 at byte 36: the record header runs past the end of the directory"},
    // A size beyond the blocks the directory has: the hole there reads as zeros.
    {"size_beyond_its_blocks",
     {{0, 988, 0, ""}},
     4096,
     "Damaged record in directory inode 2 at byte 1024 (rec_len 0, name_len 0): rec_len is 0"},
};

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(records, damaged_directory, ::testing::ValuesIn(damage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(directory_walk, a_directory_larger_than_its_volume_is_refused_before_reading) {
    volume_builder builder;
    // The records themselves are good and fill one block (12 + 1012 = 1024); only the size is
    // wrong, 16 bytes short of 4 GiB.
    builder.raw_directory(2, {{2, 12, 1, "."}, {2, 1012, 2, ".."}}, 0xFFFFFFF0);
    mounted_memory_volume mounted(builder.image());
    // Counted after the mount, so that the reads of mounting are not charged to the walk.
    const std::size_t mark = mounted.device().reads.size();
    const walk_result result = walk(mounted.volume(), 2);
    EXPECT_EQ(result.error, "Directory inode 2 claims 4294967280 bytes, more than its volume holds" + corrupt);
    EXPECT_LE(mounted.device().reads.size(), mark + 1) << "only the inode table block";
}

// A directory whose block pointers all name its first block would yield its
// children once for each; extents or pointers that map blocks again are how a
// small image claims a folder of gigabytes.
TEST(directory_walk, a_directory_that_maps_a_block_twice_is_refused_after_its_first_copy) {
    volume_builder builder;
    const std::uint32_t file = builder.add_file("data");
    builder.make_directory(2, 2, {{file, "file"}});
    const std::uint32_t first = builder.inode_block(2, 0);
    // Slot 0 keeps the block it had; slots 1 to 11, the other direct pointers, are made to repeat
    // it.
    for (int slot = 1; slot < 12; ++slot) builder.set_inode_block(2, slot, first);
    // The size must cover all twelve slots, or the walk would end after the first block and never
    // meet the repeated one.
    builder.set_inode(2, 040755, 12 * builder.block_size());
    mounted_memory_volume mounted(builder.image());
    const walk_result result = walk(mounted.volume(), 2);
    // One "file" only: the repeat is noticed before any record of the second copy is handed on.
    EXPECT_EQ(result.names, (names{"file"}));
    EXPECT_EQ(result.error, "Directory inode 2 maps block " + std::to_string(first) + " twice" + corrupt);
}

}  // namespace
