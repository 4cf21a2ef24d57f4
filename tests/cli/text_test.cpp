// The console tool's texts: terminal widths of UTF-8, the backslash escapes
// of --tsv fields, listed names and ITEM arguments, and the column layout.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cli/column_text.h"
#include "cli/display_width.h"
#include "cli/escapes.h"

namespace {

TEST(display_width, counts_terminal_columns_not_bytes) {
    struct row {
        const char* text;
        std::size_t width;
    };
    // Some literals are split after \x9f because a hex escape takes in as many hex digits as
    // follow, and the "e" of "e.txt" is one. Valid characters count 0, 1 or 2 columns, while bytes
    // that form no valid character count one column apiece.
    const row rows[] = {
        {"", 0},
        {"plain", 5},
        {"gr\xc3\xbc\xc3\x9f"
         "e.txt",
         9},                                          // two-byte characters
        {"\xe2\x82\xac", 1},                          // the euro sign, three bytes
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 6},  // three wide characters
        {"\xf0\x9f\x98\x80", 2},                      // an emoji, four bytes
        {"e\xcc\x81", 1},                             // e and a combining acute
        {"latin\xfc.txt", 10},                        // a stray byte: one replacement character
        {"\xc3", 1},                                  // a character cut short
        {"\xc0\xaf", 2},                              // an overlong form: two stray bytes
        {"\xed\xa0\x80", 3},                          // a surrogate: three stray bytes
        {"\xf4\x90\x80\x80", 4},                      // past U+10FFFF
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(display_width(r.text), r.width);
    }
}

TEST(display_width, cuts_keep_whole_characters) {
    const std::string german =
        "gr\xc3\xbc\xc3\x9f"
        "e_und_mehr.txt";  // 18 columns
    EXPECT_EQ(cut_to_width(german, 18), german);
    // The dots count towards the width: 7 less 3 leaves 4 columns for the four letters. Under 3
    // columns the dots themselves are cut, as width 2 shows below.
    EXPECT_EQ(cut_to_width(german, 7), "gr\xc3\xbc\xc3\x9f...");
    EXPECT_EQ(cut_to_width(german, 5), "gr...");
    EXPECT_EQ(cut_to_width(german, 2), "..");
    const std::string wide = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
    // 5 less 3 leaves 2 columns, just one wide character.
    EXPECT_EQ(cut_to_width(wide, 5), "\xe6\x97\xa5...") << "a wide character does not fit in one column";
    // The text is 7 columns wide. Width 4 leaves one column for the "e", and the accent, having no
    // width, must go with it and not be dropped.
    EXPECT_EQ(cut_to_width("e\xcc\x81"
                           "abcdef",
                           4),
              "e\xcc\x81...")
        << "the mark stays with its letter";
    EXPECT_EQ(keep_end_within(german, 18), german);
    // Here the front is cut: 10 less 3 for the dots keeps the last 7 columns.
    EXPECT_EQ(keep_end_within(german, 10), "...ehr.txt");
    EXPECT_EQ(keep_end_within(german, 18 - 1), "...e_und_mehr.txt");
    EXPECT_EQ(keep_end_within("abcdefg\xc3\xbc\xc3\x9f", 6), "...g\xc3\xbc\xc3\x9f");
    EXPECT_EQ(keep_end_within(wide, 6 - 1), "...\xe8\xaa\x9e");
    // The range takes in widths too small for the dots and one more than the whole text needs. The
    // width is an upper limit only, since a result may come out narrower.
    for (std::size_t width = 0; width < 20; ++width) {
        EXPECT_LE(display_width(cut_to_width(german, width)), width);
        EXPECT_LE(display_width(keep_end_within(german, width)), width);
    }
}

TEST(escapes, tsv_fields_keep_rows_whole) {
    struct row {
        const char* name;
        const char* field;
    };
    // Tab, line feed and carriage return are escaped because they would split a row or field. The
    // backslash is doubled so that a name holding a backslash and a "t" differs from one holding a
    // tab. Other control bytes and invalid UTF-8 pass unchanged, unlike in listed_name.
    const row rows[] = {
        {"plain", "plain"},
        {"tab\there", "tab\\there"},
        {"new\nline", "new\\nline"},
        {"cr\rhere", "cr\\rhere"},
        {"C:\\Windows\\system32", "C:\\\\Windows\\\\system32"},
        {"\\t", "\\\\t"},
        {"latin\xfc \x01\x7f gr\xc3\xbc\xc3\x9f"
         "e",
         "latin\xfc \x01\x7f gr\xc3\xbc\xc3\x9f"
         "e"},  // unchanged
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(tsv_field(r.name), r.field);
    }
}

TEST(escapes, listed_names_are_typed_back_as_items) {
    struct row {
        // A std::string, since one name holds a zero byte, at which a plain C string would end.
        std::string name;
        const char* listed;
    };
    // Control bytes and bytes that are not valid UTF-8 become \x and two lowercase digits. A
    // backslash is doubled only where it would otherwise be read back as the start of an escape,
    // so Windows paths stay readable. For two backslashes before "b" three are listed: the first
    // two read back as one, and the third stands for itself.
    const row rows[] = {
        {"plain", "plain"},
        {"gr\xc3\xbc\xc3\x9f"
         "e.txt",
         "gr\xc3\xbc\xc3\x9f"
         "e.txt"},
        {"latin\xfc.txt", "latin\\xfc.txt"},
        {"tab\there", "tab\\x09here"},
        {"new\nline", "new\\x0aline"},
        {"esc\x1b[31m", "esc\\x1b[31m"},
        {"del\x7f", "del\\x7f"},
        {"c1\xc2\x9b", "c1\\xc2\\x9b"},    // a C1 control as UTF-8
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},  // the first printable after them
        {"C:\\Windows\\system32", "C:\\Windows\\system32"},
        {"a\\x41", "a\\\\x41"},  // would read as the byte 'A'
        {"a\\x4", "a\\x4"},      // would not
        {"a\\\\b", "a\\\\\\b"},  // the first would read as an escape
        {"end\\", "end\\"},
        {"a\\\xfc", "a\\\\\\xfc"},  // before a byte written as an escape
        {"a\\\t", "a\\\\\\x09"},
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.listed);
        EXPECT_EQ(listed_name(r.name), r.listed);
        // The two functions must stay inverses: a change to what one escapes needs the same change
        // in the other.
        EXPECT_EQ(item_argument(listed_name(r.name)), r.name);
    }
}

TEST(escapes, item_arguments_undo_only_byte_escapes_and_doubled_backslashes) {
    struct row {
        const char* typed;
        std::string meant;
    };
    // Reading goes from left to right. In the last row the first two backslashes become one, then
    // \x41 becomes "A". Hex digits may be of either case, and a backslash that starts neither form
    // stays as typed.
    const row rows[] = {
        {"L/latin\\xfc.txt", "L/latin\xfc.txt"},
        {"L/latin\\xFC.txt", "L/latin\xfc.txt"},
        {"L/C:\\Windows\\system32", "L/C:\\Windows\\system32"},
        {"L/C:\\\\Windows", "L/C:\\Windows"},
        {"L/\\t\\n\\x", "L/\\t\\n\\x"},
        {"L/\\xg1", "L/\\xg1"},
        {"L/\\x4", "L/\\x4"},
        {"L/trailing\\", "L/trailing\\"},
        {"L/\\\\\\x41", "L/\\A"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(item_argument(r.typed), r.meant);
    }
}

TEST(escapes, every_byte_string_survives_listing_and_typing_back) {
    // The fixed seed gives the same names in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // Mostly the characters that make up escapes, whole or broken, besides control bytes and
    // pieces of UTF-8: \xc3 followed by \xbc is a valid character, either alone is not.
    const char alphabet[] = {'\\', 'x',  'X',  '4',    '1',    'f',    'g',    'a',
                             '\t', '\n', '\0', '\x7f', '\xc3', '\xbc', '\xfc', '\xe6'};
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 11, so the empty name is tried too.
        std::string name(random() % 12, ' ');
        for (char& c : name) c = alphabet[random() % sizeof alphabet];
        const std::string listed = listed_name(name);
        ASSERT_EQ(item_argument(listed), name) << listed;
        // Read as unsigned, because where char is signed the bytes from 0x80 up would be negative
        // and fail the test against 0x20.
        for (const unsigned char c : listed)
            ASSERT_TRUE(c >= 0x20 && c != 0x7f) << "a control byte is listed raw: " << listed;
    }
}

TEST(column_text, aligns_by_characters_and_fits_a_width_by_cutting_one_column) {
    column_text table({column_alignment::left, column_alignment::right, column_alignment::left});
    table.add_row({"plain", "2", "x"});
    table.add_row(
        {"gr\xc3\xbc\xc3\x9f"
         "e.txt",
         "12 KB", "y"});
    table.add_row({"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "3", "z"});
    // The first column is 9 wide and the second 5, with two spaces between columns. "plain" is
    // thus followed by 4 + 2 + 4 = 10 spaces before the "2".
    EXPECT_EQ(table.text(),
              "plain          2  x\n"
              "gr\xc3\xbc\xc3\x9f"
              "e.txt  12 KB  y\n"
              "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e         3  z\n");

    column_text wide({column_alignment::left, column_alignment::right});
    wide.add_row({std::string(100, 'n'), "1"});
    wide.add_row({"short", "12"});
    // Column 0 is the one to cut: 40 less 2 for the numbers and 2 for the gap leaves 36, that is
    // 33 letters and the dots.
    wide.fit(40, 0);
    EXPECT_EQ(wide.text(), std::string(33, 'n') + "...   1\nshort" + std::string(31, ' ') + "  12\n");

    column_text narrow({column_alignment::left, column_alignment::left});
    narrow.add_row({std::string(100, 'n'), std::string(30, 'k')});
    // 40 less 30 and the gap of 2 would leave 8 columns, but the cut column does not go below
    // min_cut_width, even if the line then exceeds the width asked for.
    narrow.fit(40, 0);
    EXPECT_EQ(narrow.text(), std::string(column_text::min_cut_width - 3, 'n') + "...  " + std::string(30, 'k') + "\n")
        << "the cut column keeps its least width";
}

TEST(column_text, many_rows_come_out_whole_in_pieces) {
    // Enough rows that the cells fill several of the store's chunks, with a
    // name longer than 127 bytes among them.
    column_text table({column_alignment::left, column_alignment::right});
    const int rows = 60000;
    for (int i = 0; i < rows; ++i)
        table.add_row({i == 777 ? std::string(300, 'w') : "name_" + std::to_string(i), std::to_string(i % 1000)});
    table.fit(80, 0);
    std::vector<std::string> pieces;
    table.write([&](const std::string& piece) { pieces.push_back(piece); }, 4096);
    // With a single piece the checks on where pieces end would prove little.
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_EQ(piece.back(), '\n') << "a piece ends inside a line";
        joined += piece;
    }
    EXPECT_EQ(joined, table.text());
    std::vector<std::string> lines;
    // Ends when no further line feed is found, so text after the last one would not be counted as
    // a line.
    for (std::size_t at = 0, end; (end = joined.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(joined.substr(at, end - at));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows));
    // At width 80 the numbers take 3 columns and the gap 2, leaving 75 for the names. "name_0" is
    // followed by 69 + 2 + 2 = 73 spaces, and the long name of row 777 is cut to 72 letters and
    // the dots.
    EXPECT_EQ(lines[0], "name_0" + std::string(73, ' ') + "0");
    EXPECT_EQ(lines[777], std::string(72, 'w') + "...  777");
    EXPECT_EQ(lines[rows - 1], "name_59999" + std::string(67, ' ') + "999");
}

TEST(column_text, a_table_past_its_keep_limit_measures_and_lays_out_rows_given_again) {
    const std::vector<std::vector<std::string>> rows = {
        {"a", "1", "x"}, {std::string(60, 'n'), "22", "yy"}, {"gr\xc3\xbc\xc3\x9f", "333", "z"}};
    column_text whole({column_alignment::left, column_alignment::right, column_alignment::left});
    column_text measured({column_alignment::left, column_alignment::right, column_alignment::left});
    // Set before the first row and too small for these rows, so this table goes on measuring
    // column widths without keeping the cells.
    measured.keep_at_most(8);
    for (const auto& row : rows) {
        whole.add_row(row);
        measured.add_row(row);
    }
    whole.fit(40, 0);
    measured.fit(40, 0);
    EXPECT_TRUE(whole.kept_all());
    ASSERT_FALSE(measured.kept_all());
    // Rows added before the limit was reached are gone as well, not just the later ones.
    EXPECT_EQ(measured.text(), "") << "nothing is kept past the limit";
    std::string again;
    // Appends to the string, using the widths measured over all rows. The caller must supply the
    // same rows again, in order, to get the text of the table that kept them.
    for (const auto& row : rows) measured.write_row(row, again);
    EXPECT_EQ(again, whole.text());
}

}  // namespace
