// The item list's rows and cell texts on e2fsprogs-made volumes, against what
// debugfs lists of the same directories.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ext2fs_error.h"
#include "ext2/ext2_volume.h"
#include "tests/support/test_env.h"
#include "tests/views/list_expectations.h"
#include "tests/views/list_images.h"
#include "views/date_text.h"
#include "views/item_list_columns.h"
#include "views/item_list_rows.h"
#include "views/size_text.h"

namespace {

const list_layout files = list_layout::files;
const list_layout partitions = list_layout::partitions;

TEST(directory_rows, hold_every_kind_as_debugfs_lists_it) {
    scanned_images drive({list_image("list.img")});
    list_rows rows;
    // The 0 after the volume is the partition index, which is expected back in each row.
    ASSERT_TRUE(fill_directory_rows(rows, drive.volume(0), 0, list_inode_of("/kinds")));
    const auto listed = debugfs_listing("kinds");
    // Rows and debugfs entries are paired by index below, so the counts must match before the loop
    // starts.
    ASSERT_EQ(rows.size(), listed.size());
    ASSERT_EQ(rows.size(), kinds_shown.size()) << "the image lacks a kind";

    list_cell_texts texts;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const list_row& row = rows[r];
        const debugfs_child& d = listed[r];
        SCOPED_TRACE(d.name);
        // Fatal, because once the order differs the remaining checks would compare unrelated
        // entries.
        ASSERT_EQ(row.name, d.name) << "on-disk order";
        EXPECT_EQ(row.number, d.inode);
        EXPECT_EQ(row.size, d.size);
        EXPECT_EQ(row.mtime, d.mtime);
        EXPECT_EQ(row.mode, d.mode);
        EXPECT_EQ(row.partition_index, 0);

        // at() throws if the directory holds a name that the table of expectations lacks.
        const shown_entry& shown = kinds_shown.at(d.name);
        EXPECT_EQ(row.kind, shown.kind);
        EXPECT_STREQ(texts.text(row, files, 0, drive.volumes()), d.name.c_str());
        EXPECT_STREQ(texts.text(row, files, 1, drive.volumes()), shown.size);
        EXPECT_STREQ(texts.text(row, files, 2, drive.volumes()), shown.type);
        // Checked against list_date_text itself, so this pins which value the column shows, not
        // how a date is written.
        EXPECT_EQ(texts.text(row, files, 3, drive.volumes()), list_date_text(d.mtime));
        EXPECT_STREQ(texts.text(row, files, 4, drive.volumes()), shown.attributes);
        // A column past the last one gives an empty text and not a null pointer, which
        // EXPECT_STREQ would tell apart.
        EXPECT_STREQ(texts.text(row, files, 5, drive.volumes()), "") << "no sixth column";
    }
}

TEST(directory_rows, of_inode_0_are_the_root_directory) {
    scanned_images drive({list_image("list.img")});
    list_rows by_zero;
    list_rows by_number;
    // Inode 0 is no real inode in ext2, so it is free to stand for the root, whose own number is
    // passed in the second call. Both must list the same names in the same order.
    ASSERT_TRUE(fill_directory_rows(by_zero, drive.volume(0), 0, 0));
    ASSERT_TRUE(fill_directory_rows(by_number, drive.volume(0), 0, list_inode_of("/")));
    const auto listed = debugfs_listing("root");
    ASSERT_EQ(by_zero.size(), listed.size());
    ASSERT_EQ(by_number.size(), listed.size());
    for (std::size_t r = 0; r < listed.size(); ++r) {
        EXPECT_EQ(by_zero[r].name, listed[r].name);
        EXPECT_EQ(by_number[r].name, listed[r].name);
    }
}

TEST(directory_rows, are_emptied_by_every_fill) {
    scanned_images drive({list_image("list.img")});
    list_rows rows;
    // The rows are filled first, so that the checks for emptiness below prove that the old ones
    // were removed.
    ASSERT_TRUE(fill_directory_rows(rows, drive.volume(0), 0, list_inode_of("/sort")));
    ASSERT_FALSE(rows.empty());

    // An empty directory and a file both leave no rows. Only the return value separates them: true
    // for the directory, false for the file.
    EXPECT_TRUE(fill_directory_rows(rows, drive.volume(0), 0, list_inode_of("/empty")));
    EXPECT_TRUE(rows.empty()) << "only . and ..";

    ASSERT_TRUE(fill_directory_rows(rows, drive.volume(0), 0, list_inode_of("/sort")));
    const std::uint32_t file = debugfs_listing("sort").front().inode;
    EXPECT_FALSE(fill_directory_rows(rows, drive.volume(0), 0, file)) << "a file lists nothing";
    EXPECT_TRUE(rows.empty());
}

// Damaged volumes of the corpus: the listing stops at the damage and keeps what it read.
struct damaged_case {
    // rows_kept counts the rows read before the error was thrown, and message is the error's full
    // text.
    const char* description;
    const char* image;
    std::size_t rows_kept;
    const char* message;
};

void PrintTo(const damaged_case& c, std::ostream* os) { *os << c.description; }

class damaged_directory : public testing::TestWithParam<damaged_case> {};

TEST_P(damaged_directory, keeps_the_rows_before_the_damage) {
    const damaged_case& c = GetParam();
    scanned_images drive({test_env::data_dir() + "/ext2-corpus/" + c.image});
    // The damage lies in the root directory, so the volume still has to mount. The error may come
    // only when the directory is listed.
    ASSERT_EQ(drive.volumes().size(), 1u);
    list_rows rows;
    try {
        fill_directory_rows(rows, drive.volume(0), 0, 0);
        // Reached only if the fill returns normally. An exception of another type is not caught
        // here and fails the test as well.
        ADD_FAILURE() << "no error";
    } catch (const ext2fs::ext2fs_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Checked after the exception, so the rows must be appended to the caller's list as they are
    // read, not handed over at the end.
    EXPECT_EQ(rows.size(), c.rows_kept);
}

// In the first row the first block is read in full, and its five entries stay when the record at
// byte 1024 turns out bad. In the last row the bad record is at byte 24, right after "." and "..",
// which take 12 bytes each and give no rows, so nothing is kept.
const damaged_case damaged_cases[] = {
    {"second_block_unreadable", "root_size_beyond_its_blocks.img", 5,
     "Damaged record in directory inode 2 at byte 1024 (rec_len 0, name_len 0): rec_len is 0, may be your "
     "filesystem corrupt."},
    {"child_inode_beyond_count", "root_child_inode_beyond_count.img", 0,
     "Attempting to read inode 17 (inode count: 16), may be your filesystem corrupt."},
    {"record_past_the_end", "root_record_past_the_end.img", 0,
     "Damaged record in directory inode 2 at byte 24 (rec_len 2000, name_len 10): the record runs past the end "
     "of the directory, may be your filesystem corrupt."},
};

INSTANTIATE_TEST_SUITE_P(corpus, damaged_directory, testing::ValuesIn(damaged_cases),
                         [](const auto& info) { return std::string(info.param.description); });

TEST(partition_rows, name_type_and_size_of_each_volume) {
    scanned_images drive({list_image("parts.img")});
    list_rows rows;
    fill_partition_rows(rows, drive.volumes());
    ASSERT_EQ(rows.size(), 2u);

    // size is the exact number of bytes and size_text its shortened form: 2u << 20 is 2097152
    // bytes, shown as "2 MB".
    struct expected_row {
        const char* name;
        std::uint64_t size;
        const char* size_text;
    };
    const expected_row expected[] = {
        {"Harddisk0_Partition2", 2u << 20, "2 MB"},
        {"Harddisk0_Partition3", 4u << 20, "4 MB"},
    };
    list_cell_texts texts;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const list_row& row = rows[k];
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(row.name, expected[k].name);
        EXPECT_EQ(row.size, expected[k].size);
        // number and partition_index both hold the volume's index in the list, not the partition
        // number in the name: Partition2 has index 0.
        EXPECT_EQ(row.number, k);
        EXPECT_EQ(row.partition_index, static_cast<std::int32_t>(k));
        EXPECT_EQ(row.kind, item_kind::partition);
        // A partition row has no inode behind it, so time and mode stay 0.
        EXPECT_EQ(row.mtime, 0);
        EXPECT_EQ(row.mode, 0u);
        EXPECT_STREQ(texts.text(row, partitions, 0, drive.volumes()), expected[k].name);
        // Type comes before size here, the reverse of the file layout, so a column number means
        // something only together with its layout.
        EXPECT_STREQ(texts.text(row, partitions, 1, drive.volumes()), "Linux native file system (ext2fs/xiafs)");
        EXPECT_STREQ(texts.text(row, partitions, 2, drive.volumes()), expected[k].size_text);
        EXPECT_STREQ(texts.text(row, partitions, 3, drive.volumes()), "") << "no fourth column";
    }
}

TEST(list_rows, find_only_the_rows_that_exist) {
    list_rows rows;
    EXPECT_EQ(rows.find(0), nullptr);
    rows.append(list_row{});
    rows.append(list_row{});
    // Addresses are compared, so find must return the stored row and not a copy. The index is
    // signed, and -1 is answered with null like an index past the end.
    EXPECT_EQ(rows.find(0), &rows[0]);
    EXPECT_EQ(rows.find(1), &rows[1]);
    EXPECT_EQ(rows.find(2), nullptr);
    EXPECT_EQ(rows.find(-1), nullptr);
}

TEST(list_cell_texts, a_text_outlives_the_next_two_requests) {
    scanned_images drive({list_image("list.img")});
    list_rows rows;
    ASSERT_TRUE(fill_directory_rows(rows, drive.volume(0), 0, list_inode_of("/sort")));
    ASSERT_EQ(rows.size(), 7u);
    list_cell_texts texts;
    // alpha and golf differ in every formatted column.
    const list_row& a = rows[0];
    // The last of the seven rows, which is why the count is asserted above.
    const list_row& b = rows[6];
    // Size, date and attributes, the columns whose text is made from a number.
    for (int column : {1, 3, 4}) {
        SCOPED_TRACE(column);
        // Copied into a string at once, so that later requests cannot change the text to compare
        // with.
        const std::string want = texts.text(a, files, column, drive.volumes());
        // If both rows had the same text, overwriting the kept one would go unnoticed, so the
        // difference is a precondition.
        ASSERT_NE(want, texts.text(b, files, column, drive.volumes()));
        // Only the pointer is kept this time. Whether its characters survive is the point of the
        // test.
        const char* kept = texts.text(a, files, column, drive.volumes());
        // The control may still read the first text while it asks for two more cells.
        texts.text(b, files, column, drive.volumes());
        // The second request takes another column than the first: date after size, and size after
        // date or attributes. The kept text must therefore survive a request for its own column
        // and one for a different column.
        texts.text(b, files, column == 1 ? 3 : 1, drive.volumes());
        EXPECT_STREQ(kept, want.c_str());
    }
}

TEST(list_columns, titles_and_alignments_of_both_layouts) {
    const auto file_columns = list_columns(files);
    // Guards the indexing below, as the expected arrays have five entries.
    ASSERT_EQ(file_columns.size(), 5u);
    const char* const file_titles[] = {"Name", "Size", "Type", "Modified", "Attributes"};
    // Size and attributes are aligned right and the rest left. In the partition layout the size
    // moves to the third column and takes its right alignment along.
    const column_alignment file_alignments[] = {column_alignment::left, column_alignment::right, column_alignment::left,
                                                column_alignment::left, column_alignment::right};
    for (std::size_t c = 0; c < file_columns.size(); ++c) {
        EXPECT_STREQ(file_columns[c].title, file_titles[c]);
        EXPECT_EQ(file_columns[c].alignment, file_alignments[c]) << file_titles[c];
    }

    const auto partition_columns = list_columns(partitions);
    ASSERT_EQ(partition_columns.size(), 3u);
    const char* const partition_titles[] = {"Name", "Type", "Size"};
    const column_alignment partition_alignments[] = {column_alignment::left, column_alignment::left,
                                                     column_alignment::right};
    for (std::size_t c = 0; c < partition_columns.size(); ++c) {
        EXPECT_STREQ(partition_columns[c].title, partition_titles[c]);
        EXPECT_EQ(partition_columns[c].alignment, partition_alignments[c]) << partition_titles[c];
    }
}

TEST(contents_title, leads_with_a_space_and_quotes_the_path) {
    EXPECT_EQ(contents_title("My Computer"), " Contents of 'My Computer'");
    // The path is put in as given: a slash at its end stays.
    EXPECT_EQ(contents_title("L/usr/bin/"), " Contents of 'L/usr/bin/'");
}

}  // namespace
