// Names and times prepared for the target folder.
#include <gtest/gtest.h>

#include <string>

#include "copy/file_time.h"
#include "copy/target_name.h"

namespace {

TEST(target_name_table, maps_only_the_colon) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(target_name_table[byte], byte == ':' ? '_' : byte);
    }
}

TEST(translate_target_name, replaces_colons_in_place_and_nothing_else) {
    struct row {
        const char* input;
        const char* expected;
    };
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
        std::string text = r.input;
        translate_target_name(text);
        EXPECT_EQ(text, r.expected);
    }
}

struct component_case {
    const char* description;
    std::string volume_name;
    std::string target_name;
};

class target_component_name_test : public testing::TestWithParam<component_case> {};

TEST_P(target_component_name_test, stays_one_name_inside_its_folder) {
    EXPECT_EQ(target_component_name(GetParam().volume_name), GetParam().target_name);
}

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

INSTANTIATE_TEST_SUITE_P(cases, target_component_name_test, testing::ValuesIn(component_cases),
                         [](const testing::TestParamInfo<component_case>& info) {
                             return std::string(info.param.description);
                         });

TEST(unix_to_filetime, counts_100_nanosecond_units_since_1601) {
    struct row {
        std::int64_t seconds;
        std::uint64_t filetime;
    };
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
