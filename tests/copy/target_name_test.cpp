// Names and times prepared for the target folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copy/file_time.h"
#include "copy/target_name.h"
#include "base/utf8_text.h"

namespace {

// Checks how names from a volume are turned into names for the target, and how Unix times become
// Windows file times. Two sets of naming rules are covered: one maps few characters, the other
// maps what Windows refuses in a name. Further tests cover numbering a name that is already taken,
// recognizing UTF-8 and converting a folder path to it. The functions are called directly with
// table rows, so no image or target folder is needed.
TEST(target_name_table, maps_only_the_colon) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // The expected value is an int from 0 to 255, so entries must read as unsigned: 0xE9 held
        // in a signed char would compare as -23 and fail.
        EXPECT_EQ(target_name_table[byte], byte == ':' ? '_' : byte);
    }
}

TEST(translate_target_name, replaces_colons_in_place_and_nothing_else) {
    struct row {
        const char* input;
        const char* expected;
    };
    // The input is a whole path, so backslashes must survive as separators here, unlike in the
    // tests of single components below.
    const row rows[] = {
        {"", ""},
        {"plain.txt", "plain.txt"},
        {"a:b", "a_b"},
        {"\\dir:with:colons\\x:y", "\\dir_with_colons\\x_y"},
        // Other characters Windows refuses are left for the file system to refuse.
        {"what?*<>|\"", "what?*<>|\""},
        {"back\\slash/fore", "back\\slash/fore"},
        {"\xE9t\xE9:", "\xE9t\xE9_"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input);
        // The function changes its argument, so it gets a string of its own and the literal stays
        // as the trace text.
        std::string text = r.input;
        translate_target_name(text);
        EXPECT_EQ(text, r.expected);
    }
}

// One row type serves both component tests. The names are std::string rather than char pointers so
// that a row can hold a NUL byte.
struct component_case {
    const char* description;
    std::string volume_name;
    std::string target_name;
};

class target_component_name_test : public testing::TestWithParam<component_case> {};

TEST_P(target_component_name_test, stays_one_name_inside_its_folder) {
    EXPECT_EQ(target_component_name(GetParam().volume_name), GetParam().target_name);
}

// Separators are mapped so that a name cannot reach another folder, and a name made only of dots
// and spaces turns into as many underscores: ". ." gives "___". Dots next to other characters
// stay, as in ".._.._evil". A device name gets its underscore right after the stem, before any
// space or extension: "CON .txt" gives "CON_ .txt". COM0 and COM10 are ordinary names and stay as
// they are.
const component_case component_cases[] = {
    {"plain", "report.txt", "report.txt"},
    {"colon", "a:b:c", "a_b_c"},
    {"backslash", "back\\slash", "back_slash"},
    {"slash", "slash/name", "slash_name"},
    {"climbing", "..\\..\\evil", ".._.._evil"},
    {"dot", ".", "_"},
    {"dot_dot", "..", "__"},
    {"three_dots", "...", "___"},
    {"dots_and_spaces", ". .", "___"},
    {"empty", "", "_"},
    {"hidden_file_keeps_its_dot", ".profile", ".profile"},
    {"con", "con", "con_"},
    {"con_with_extension", "con.txt", "con_.txt"},
    {"con_two_extensions", "CON.tar.gz", "CON_.tar.gz"},
    {"con_space_before_extension", "CON .txt", "CON_ .txt"},
    {"nul_any_case", "nUl", "nUl_"},
    {"prn", "PRN.log", "PRN_.log"},
    {"aux", "aux.c", "aux_.c"},
    {"com1", "COM1", "COM1_"},
    {"com9", "com9.dat", "com9_.dat"},
    {"lpt1", "Lpt1", "Lpt1_"},
    {"lpt9", "lpt9.x", "lpt9_.x"},
    {"com_superscript", "COM\xB9", "COM\xB9_"},
    {"conin", "CONIN$", "CONIN$_"},
    {"conout", "conout$.txt", "conout$_.txt"},
    {"clock", "clock$", "clock$_"},
    {"com0_is_a_name", "COM0", "COM0"},
    {"com10_is_a_name", "COM10", "COM10"},
    {"lpt_alone_is_a_name", "LPT", "LPT"},
    {"device_as_extension", "file.con", "file.con"},
    {"device_inside_name", "console", "console"},
    {"device_after_dot", ".con", ".con"},
};

// Both suites take their test names from here, so descriptions must be unique within a table;
// "plain" may stand in both because the fixtures differ.
std::string case_name(const testing::TestParamInfo<component_case>& info) { return info.param.description; }

INSTANTIATE_TEST_SUITE_P(cases, target_component_name_test, testing::ValuesIn(component_cases), case_name);

TEST(modern_name_table, maps_what_windows_refuses_in_a_name) {
    const std::string refused = "<>:\"/\\|?*";
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // NUL is caught by the range check, as the refused string does not contain it. Bytes from
        // 0x7F upward map to themselves.
        const bool mapped = byte < 0x20 || refused.find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(modern_name_table[byte], mapped ? '_' : byte);
    }
}

class modern_component_name_test : public testing::TestWithParam<component_case> {};

TEST_P(modern_component_name_test, is_a_name_windows_takes_as_it_stands) {
    EXPECT_EQ(modern_component_name(GetParam().volume_name), GetParam().target_name);
}

// The device check sees the name after mapping: "aux?" becomes "aux_", which is no longer a
// device, so no second underscore is added. Each trailing dot or space is replaced singly, so
// "name. ." ends in three underscores. The control character row passes a length of 6 because its
// last byte is NUL, where a plain literal would end.
const component_case modern_component_cases[] = {
    {"plain", "report.txt", "report.txt"},
    {"utf8_unchanged", "M\xC3\xBCller \xF0\x9F\x98\x80.txt", "M\xC3\xBCller \xF0\x9F\x98\x80.txt"},
    {"not_utf8_unchanged", "caf\xE9", "caf\xE9"},
    {"every_refused_character", "a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
    {"control_characters", std::string("x\x01y\x1Fz\0", 6), "x_y_z_"},
    {"delete_is_allowed", "x\x7Fy", "x\x7Fy"},
    {"trailing_dot", "name.", "name_"},
    {"trailing_space", "name ", "name_"},
    {"trailing_dots_and_spaces", "name. .", "name___"},
    {"leading_space_is_allowed", " name", " name"},
    {"inner_dots_and_spaces_stay", "a. b.c", "a. b.c"},
    {"dot_dot", "..", "__"},
    {"empty", "", "_"},
    {"device", "con", "con_"},
    {"device_with_extension", "NUL.txt", "NUL_.txt"},
    {"device_after_mapping", "aux?", "aux_"},
    {"device_with_trailing_dot", "prn.", "prn_"},
    {"port_superscript_utf8", "COM\xC2\xB9.txt", "COM\xC2\xB9_.txt"},
    {"port_superscript_ansi", "lpt\xB3", "lpt\xB3_"},
    {"port_other_superscript_is_a_name", "COM\xC2\xB4", "COM\xC2\xB4"},
};

INSTANTIATE_TEST_SUITE_P(cases, modern_component_name_test, testing::ValuesIn(modern_component_cases), case_name);

TEST(distinct_name, numbers_before_the_last_extension_of_a_file) {
    struct row {
        const char* name;
        unsigned k;
        bool directory;
        const char* expected;
    };
    // Only the last extension is split off, and a leading dot does not start one, so ".profile"
    // gets its number at the end. A directory has no extension: "v1.2" becomes "v1.2 (10)", not
    // "v1 (10).2".
    const row rows[] = {
        {"index.html", 2, false, "index (2).html"},
        {"archive.tar.gz", 3, false, "archive.tar (3).gz"},
        {"Readme", 2, false, "Readme (2)"},
        {".profile", 2, false, ".profile (2)"},
        {"docs", 2, true, "docs (2)"},
        {"v1.2", 10, true, "v1.2 (10)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(distinct_name(r.name, r.k, r.directory), r.expected);
    }
}

TEST(is_utf8, takes_only_well_formed_sequences) {
    struct row {
        const char* description;
        std::string bytes;
        bool utf8;
    };
    // Several rows sit on either side of a limit: ED 9F BF is U+D7FF and passes, ED A0 80 would be
    // U+D800, a surrogate, and fails. E0 9F BF is overlong because its value, U+07FF, fits in two
    // bytes.
    const std::vector<row> rows = {
        {"empty", "", true},
        {"ascii", "plain.txt", true},
        {"two bytes", "\xC3\xBC", true},
        {"three bytes", "\xE6\x97\xA5", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"NUL", std::string("a\0b", 3), true},
        {"latin1", "caf\xE9", false},
        {"lone continuation", "\x80", false},
        {"cut short", "\xE6\x97", false},
        {"cut short by ascii", "\xC3(", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong C1", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x9F\xBF", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"just below the surrogates", "\xED\x9F\xBF", true},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"FF", "\xFF", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.description);
        EXPECT_EQ(is_utf8(r.bytes), r.utf8);
    }
}

TEST(utf8_folder, reads_each_component_by_itself) {
    // Stands in for the ANSI code page: each byte as the code point of its value.
    const ansi_reader latin1 = [](const std::string& bytes) {
        std::string text;
        // Unsigned matters: where char is signed, 0xE4 would be negative and pass the test for
        // ASCII.
        for (unsigned char c : bytes) {
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else {
                // Two bytes are enough for values up to 0xFF. For 0xE4, the top two bits give 0xC3
                // and the low six give 0xA4.
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return text;
    };
    struct row {
        const char* folder;
        const char* expected;
    };
    // The Ordner row mixes both kinds: its first component is not UTF-8 and is converted, its
    // second already is and must stay. Converting the path as a whole would turn C3 A4 into C3 83
    // C2 A4.
    const row rows[] = {
        {"C:\\out", "C:\\out"},
        {"C:\\Zielordner \xC3\xA4\\\xE6\x97\xA5", "C:\\Zielordner \xC3\xA4\\\xE6\x97\xA5"},
        {"C:\\Ordner_\xE4\\\xC3\xA4", "C:\\Ordner_\xC3\xA4\\\xC3\xA4"},
        {"out/caf\xE9/", "out/caf\xC3\xA9/"},
        {"\\\\server\\share\xE9", "\\\\server\\share\xC3\xA9"},
        {"", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.folder);
        EXPECT_EQ(utf8_folder(r.folder, latin1), r.expected);
    }
}

TEST(unix_to_filetime, counts_100_nanosecond_units_since_1601) {
    struct row {
        std::int64_t seconds;
        std::uint64_t filetime;
    };
    // The row for 0 is the distance from 1601 to 1970, 11,644,473,600 seconds, times ten million.
    // The row for -1 is ten million units less, so times before 1970 count down from there.
    const row rows[] = {
        {0, 116'444'736'000'000'000ull},
        {1'000'000'000, 126'444'736'000'000'000ull},
        {-1, 116'444'735'990'000'000ull},
        {2'147'483'647, 137'919'572'470'000'000ull},
        {-2'147'483'647 - 1, 94'969'899'520'000'000ull},
        // Times of modern volumes beyond 32 bits: 2100-03-04 05:06:07 and 2400-01-01.
        {4'107'819'967, 157'522'935'670'000'000ull},
        {13'569'465'600, 252'139'392'000'000'000ull},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.seconds);
        EXPECT_EQ(unix_to_filetime(r.seconds), r.filetime);
    }
}

}  // namespace
