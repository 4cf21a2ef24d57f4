// The item list's orders: every column both ways on e2fsprogs-made volumes,
// the tie-breaks on rows made by hand, and the sort state across fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "tests/views/list_expectations.h"
#include "tests/views/list_images.h"
#include "views/item_list_rows.h"
#include "views/item_list_sort.h"
#include "views/name_collation.h"

namespace {

const list_layout files = list_layout::files;
const list_layout partitions = list_layout::partitions;

// The names in the order the key puts the rows.
std::vector<std::string> sorted_names(const list_rows& rows, const sort_key& key) {
    // Indices are sorted, so the rows themselves stay where they are and the same list can be
    // sorted again with another key.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // std::sort leaves the order of equal elements open, so the expected names hold only if
    // compare_rows separates every two rows of the fixture. A negative result puts a before b.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return compare_rows(rows[a], rows[b], key) < 0; });
    std::vector<std::string> names;
    for (std::size_t r : order) names.push_back(rows[r].name);
    return names;
}

class directory_order : public testing::TestWithParam<order_case> {};

TEST_P(directory_order, both_directions) {
    const order_case& c = GetParam();
    scanned_images drive({list_image("list.img")});
    list_rows rows;
    ASSERT_TRUE(fill_directory_rows(rows, drive.volume(0), 0, list_inode_of("/sort")));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(sorted_names(rows, {files, c.column, 1}), c.names);
    // Turning the direction must give the exact mirror image, so the tie-breaks have to be
    // multiplied by the direction along with the main comparison.
    EXPECT_EQ(sorted_names(rows, {files, c.column, -1}), reversed(c.names)) << "tie-breaks reverse too";
}

INSTANTIATE_TEST_SUITE_P(columns, directory_order, testing::ValuesIn(directory_orders),
                         [](const auto& info) { return std::string(info.param.description); });

class partition_order : public testing::TestWithParam<order_case> {};

TEST_P(partition_order, both_directions) {
    const order_case& c = GetParam();
    scanned_images drive({list_image("parts.img")});
    list_rows rows;
    // Unlike a directory fill, this has no result to check: the rows come straight from the
    // volumes already scanned.
    fill_partition_rows(rows, drive.volumes());
    EXPECT_EQ(sorted_names(rows, {partitions, c.column, 1}), c.names);
    EXPECT_EQ(sorted_names(rows, {partitions, c.column, -1}), reversed(c.names));
}

INSTANTIATE_TEST_SUITE_P(columns, partition_order, testing::ValuesIn(partition_orders),
                         [](const auto& info) { return std::string(info.param.description); });

list_row file_row(std::string name, std::uint64_t size, std::int32_t mtime, std::uint32_t mode) {
    list_row row;
    row.name = std::move(name);
    row.size = size;
    row.mtime = mtime;
    row.mode = mode;
    // The kind is derived from the mode, so a handmade row cannot claim a kind that its type bits
    // contradict. The mode is cut to 16 bits, where the type bits are the top four.
    row.kind = kind_from_mode(static_cast<std::uint16_t>(mode));
    return row;
}

list_row partition_row(std::string name, std::uint64_t size) {
    list_row row;
    row.name = std::move(name);
    row.size = size;
    // Set directly, since a partition has no mode to derive its kind from.
    row.kind = item_kind::partition;
    return row;
}

// Pairs that no one directory can hold, and the rules at their edges.
struct pair_case {
    const char* description;
    list_row a;
    list_row b;
    // Layout, column and direction, then an optional flag for folders first, which the rows
    // without a fourth value leave out.
    sort_key key;
    // The exact value is compared, so results must be -1, 0 or 1 and not just carry the right
    // sign.
    int result;
};

void PrintTo(const pair_case& c, std::ostream* os) { *os << c.description; }

class row_pair : public testing::TestWithParam<pair_case> {};

TEST_P(row_pair, compares_as_the_rule_says) {
    const pair_case& c = GetParam();
    EXPECT_EQ(compare_rows(c.a, c.b, c.key), c.result);
    // Swapping the rows must negate the result. std::sort depends on this, and a rule that looked
    // at only one of the two rows would break it.
    EXPECT_EQ(compare_rows(c.b, c.a, c.key), -c.result) << "swapped";
}

// 1ull makes the shift 64 bits wide, so multiples such as 6 * gib do not overflow.
constexpr std::uint64_t gib = 1ull << 30;

// With direction 1 names run upwards, while size, time, mode and type rank run downwards: 6 GiB
// against 5 GiB gives -1, so the larger comes first. Equal values fall back to the name, and equal
// names to the higher rank, so a directory (7) precedes a file (1) and a partition (8) precedes a
// directory. Same name and rank give 0 even if size and time differ. Modes are octal: 0140755 is a
// socket and 030644 has an undefined type, which ranks 0.
const pair_case pair_cases[] = {
    {"same_name_directory_before_file", file_row("x", 1, 0, 0100644), file_row("x", 1, 0, 040755), {files, 0, 1}, 1},
    {"same_name_reversed_file_before_directory",
     file_row("x", 1, 0, 0100644),
     file_row("x", 1, 0, 040755),
     {files, 0, -1},
     -1},
    {"same_name_same_rank_is_no_order", file_row("x", 1, 0, 0100644), file_row("x", 9, 5, 0100600), {files, 0, 1}, 0},
    {"name_ties_on_rank_also_for_partitions",
     partition_row("x", 1),
     file_row("x", 1, 0, 040755),
     {partitions, 0, 1},
     -1},
    {"size_compares_all_64_bits", partition_row("a", 6 * gib), partition_row("b", 5 * gib), {partitions, 2, 1}, -1},
    {"size_above_4_gib", partition_row("a", 4 * gib + 1), partition_row("b", 4 * gib), {partitions, 2, 1}, -1},
    {"equal_sizes_by_name", file_row("b", 7, 0, 0100644), file_row("a", 7, 0, 0100644), {files, 1, 1}, 1},
    {"mtime_is_signed", file_row("a", 0, -5, 0100644), file_row("b", 0, 5, 0100644), {files, 3, 1}, 1},
    {"mode_is_unsigned_type_bits_included",
     file_row("a", 0, 0, 0140755),
     file_row("b", 0, 0, 0120777),
     {files, 4, 1},
     -1},
    {"fifo_mode_last", file_row("a", 0, 0, 010777), file_row("b", 0, 0, 020000), {files, 4, 1}, 1},
    {"unknown_ranks_below_regular_files", file_row("a", 0, 0, 030644), file_row("b", 0, 0, 0100644), {files, 2, 1}, 1},
    {"partition_type_orders_by_name", partition_row("b", 1), partition_row("a", 2), {partitions, 1, 1}, 1},
    {"sixth_file_column_is_no_order", file_row("a", 1, 0, 0100644), file_row("b", 2, 0, 0100644), {files, 5, 1}, 0},
    {"fourth_partition_column_is_no_order", partition_row("a", 1), partition_row("b", 2), {partitions, 3, 1}, 0},
    {"negative_column_is_no_order", file_row("a", 1, 0, 0100644), file_row("b", 2, 0, 0100644), {files, -1, 1}, 0},
    // Modern mode's folders first: before any other kind, whatever the column, and
    // after them when the direction is turned; among themselves by the column.
    {"folders_first_by_name", file_row("a", 1, 0, 0100644), file_row("z", 1, 0, 040755), {files, 0, 1, true}, 1},
    {"folders_first_by_size", file_row("a", 9, 0, 0100644), file_row("b", 1, 0, 040755), {files, 1, 1, true}, 1},
    {"folders_first_before_links", file_row("a", 0, 0, 0120777), file_row("b", 0, 0, 040755), {files, 3, 1, true}, 1},
    {"folders_last_reversed", file_row("a", 1, 0, 0100644), file_row("z", 1, 0, 040755), {files, 0, -1, true}, -1},
    {"two_folders_by_name", file_row("b", 1, 0, 040755), file_row("a", 1, 0, 040755), {files, 0, 1, true}, 1},
    {"two_files_by_size", file_row("a", 1, 0, 0100644), file_row("b", 2, 0, 0100644), {files, 1, 1, true}, 1},
};

INSTANTIATE_TEST_SUITE_P(rules, row_pair, testing::ValuesIn(pair_cases),
                         [](const auto& info) { return std::string(info.param.description); });

TEST(compare_names, follows_the_user_collation) {
    EXPECT_EQ(compare_names("alpha", "beta"), -1);
    EXPECT_EQ(compare_names("beta", "alpha"), 1);
    EXPECT_EQ(compare_names("same", "same"), 0);
    // When one name is the beginning of the other, the shorter comes first.
    EXPECT_EQ(compare_names("abc", "abcd"), -1);
    // The length 3 is given explicitly because a plain literal would end at the zero byte. A
    // comparison that stopped there would see "a" twice and return 0.
    EXPECT_EQ(compare_names(std::string("a\0b", 3), std::string("a\0c", 3)), -1) << "whole texts";
#ifdef _WIN32
    // CompareString puts letters before their case does.
    EXPECT_EQ(compare_names("Banana", "apple"), 1);
#else
    // The tests run in the classic locale (LC_ALL=C is set for them): bytes.
    EXPECT_EQ(compare_names("Banana", "apple"), -1);
#endif
}

#ifdef _WIN32
// Modern mode's names: read as UTF-8, in Explorer's order.
TEST(compare_shown_names, reads_utf8_and_counts_digits_as_numbers) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xb6"
    // directly before "d" would be read as one longer escape. In "file2" and "file10" the digits
    // count as 2 and 10, whereas character by character "1" would come before "2".
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"file2", "file10", -1},
        {"git", "\xc3\x9c" "n" "\xc3\xaf" "c" "\xc3\xb6" "d" "\xc3\xa9", -1},  // "Ünïcödé" with U, not as the code page reads its bytes
        {"apple", "Banana", -1},
        {"same", "same", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(compare_shown_names(c.a, c.b), c.order);
        EXPECT_EQ(compare_shown_names(c.b, c.a), -c.order);
    }
    EXPECT_NE(compare_shown_names("Twin", "twin"), 0) << "names that differ in case only keep an order";
    // Which of the two comes first is left open. Only that swapping them turns the result is
    // required.
    EXPECT_EQ(compare_shown_names("Twin", "twin"), -compare_shown_names("twin", "Twin"));
}
#endif

// The sort state across fills: each step is a show of the root or of a
// directory, or a column click, and the state after it.
struct state_step {
    // An unscoped enum inside the struct, so its values are reached as state_step::click.
    enum { show_root, show_directory, click } what;
    int column;  // clicks only
    // The two values expected after the step has been carried out.
    int sort_column;
    int sort_direction;
};

struct state_case {
    const char* description;
    std::vector<state_step> steps;
};

void PrintTo(const state_case& c, std::ostream* os) { *os << c.description; }

class sort_state : public testing::TestWithParam<state_case> {};

TEST_P(sort_state, after_each_step) {
    // One state lives through all steps of a case, since what a show resets depends on what was
    // shown before it.
    list_state state;
    int n = 0;
    for (const state_step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        if (step.what == state_step::click)
            state.click_column(step.column);
        else
            state.begin_showing(step.what == state_step::show_root);
        EXPECT_EQ(state.sort_column, step.sort_column);
        EXPECT_EQ(state.sort_direction, step.sort_direction);
    }
}

// Clicking a new column selects it with direction 1, and clicking the current one flips the
// direction. Going from a directory to the root resets column and direction, going from the root
// to a directory resets only the direction, and staying with the same kind keeps both. The case
// "root_after_root" starts without a show and still keeps column 2 and direction -1, so a new
// state must behave as if the root had been shown. As it starts on column 0 with direction 1, a
// first click on column 0 gives -1.
const state_case state_cases[] = {
    {"first_root_keeps_the_start_state", {{state_step::show_root, 0, 0, 1}}},
    {"root_after_directory_sorted_by_modified_resets_both",
     {{state_step::show_directory, 0, 0, 1},
      {state_step::click, 3, 3, 1},
      {state_step::click, 3, 3, -1},
      {state_step::show_root, 0, 0, 1}}},
    {"directory_after_root_keeps_the_column_and_resets_the_direction",
     {{state_step::show_root, 0, 0, 1},
      {state_step::click, 2, 2, 1},
      {state_step::click, 2, 2, -1},
      {state_step::show_directory, 0, 2, 1}}},
    {"directory_after_directory_keeps_both",
     {{state_step::show_directory, 0, 0, 1},
      {state_step::click, 1, 1, 1},
      {state_step::click, 1, 1, -1},
      {state_step::show_directory, 0, 1, -1}}},
    {"root_after_root_keeps_both",
     {{state_step::click, 2, 2, 1}, {state_step::click, 2, 2, -1}, {state_step::show_root, 0, 2, -1}}},
    {"clicks_on_size_then_name",
     {{state_step::show_directory, 0, 0, 1},
      {state_step::click, 1, 1, 1},
      {state_step::click, 1, 1, -1},
      {state_step::click, 1, 1, 1},
      {state_step::click, 0, 0, 1}}},
    {"click_on_the_start_column_reverses_it", {{state_step::click, 0, 0, -1}}},
};

INSTANTIATE_TEST_SUITE_P(fills, sort_state, testing::ValuesIn(state_cases),
                         [](const auto& info) { return std::string(info.param.description); });

TEST(arrange_column, by_layout) {
    // Type and size swap places between the layouts: 2 and 1 for files, 1 and 2 for partitions.
    // Date gives 3 for partitions, one past their last column, and compare_rows answers 0 for that
    // column, so arranging partitions by date sets no order.
    struct arrange_case {
        arrange_by by;
        int files_column;
        int partitions_column;
    };
    const arrange_case cases[] = {
        {arrange_by::name, 0, 0},
        {arrange_by::type, 2, 1},
        {arrange_by::size, 1, 2},
        {arrange_by::date, 3, 3},
    };
    for (const arrange_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.by));
        EXPECT_EQ(arrange_column(c.by, files), c.files_column);
        EXPECT_EQ(arrange_column(c.by, partitions), c.partitions_column);
    }
}

TEST(list_state, key_carries_layout_column_and_direction) {
    list_state state;
    EXPECT_EQ(state.layout(), files) << "starts with the file columns";
    // The layout is not stored on its own but follows this flag, so clearing it is enough to make
    // the key carry the partition columns.
    state.list_shows_files = false;
    state.sort_column = 2;
    state.sort_direction = -1;
    const sort_key key = state.key();
    EXPECT_EQ(key.layout, partitions);
    EXPECT_EQ(key.column, 2);
    EXPECT_EQ(key.direction, -1);
}

}  // namespace
