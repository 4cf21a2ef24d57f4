// Names against search patterns, as the window's search and the console's find read them.
#include <gtest/gtest.h>

#include <string>

#include "views/name_pattern.h"

namespace {

// Pattern and name are byte strings, mostly UTF-8; some rows hold bytes that are not valid UTF-8
// on purpose.
struct pattern_case {
    const char* description;
    const char* pattern;
    const char* name;
    bool matches;
};

// Turns the description into the test's name, which allows only letters, digits and underscores
// and no duplicates.
std::string case_name(const testing::TestParamInfo<pattern_case>& info) { return info.param.description; }

class name_pattern_test : public testing::TestWithParam<pattern_case> {};

TEST_P(name_pattern_test, matches_as_the_search_box_reads_it) {
    EXPECT_EQ(name_pattern(GetParam().pattern).matches(GetParam().name), GetParam().matches)
        << GetParam().pattern << " against " << GetParam().name;
}

// A word without wildcards may match anywhere, but one with a wildcard must cover the whole name,
// so "rep*" refuses "my-report". Characters count, not bytes: "caf?" accepts "cafe\xcc\x81"
// because e and its combining accent, three bytes, are one character. Plain "cafe" refuses that
// name, since the match would end between the two. In new rows, mind that a hex escape swallows
// every hex digit after it.
const pattern_case cases[] = {
    {"word_anywhere", "report", "Annual-REPORT-2020.txt", true},
    {"word_absent", "report", "repo.txt", false},
    {"word_at_start_and_end", "ab", "ab", true},
    {"full_folding_sharp_s", "STRASSE", "straße.txt", true},
    {"full_folding_the_other_way", "straße", "STRASSE", true},
    {"greek_final_sigma", "ΟΔΟΣ", "οδος", true},
    {"cyrillic_case", "ОТЧЁТ", "отчёт.doc", true},
    {"accent_as_typed", "cafe", "café.txt", false},
    {"accented_word_unaccented_name", "café", "cafe.txt", false},
    {"precomposed_word_decomposed_name", "caf\xc3\xa9", "cafe\xcc\x81.txt", true},
    {"decomposed_word_precomposed_name", "cafe\xcc\x81", "CAF\xc3\x89", true},
    {"no_match_ending_inside_a_character", "cafe", "cafe\xcc\x81", false},
    {"no_match_starting_inside_a_character", "\xcc\x81", "cafe\xcc\x81", false},
    {"every_word_must_match", "annual report", "annual-report.pdf", true},
    {"one_word_missing", "annual report", "annual-summary.pdf", false},
    {"extra_spaces", "  report   2020 ", "report-2020", true},
    {"star_over_whole_name", "*.txt", "Notes.TXT", true},
    {"star_needs_the_end", "*.txt", "notes.txt.bak", false},
    {"star_needs_the_start", "rep*", "my-report", false},
    {"star_in_the_middle", "a*b*c", "aXXbYYbc", true},
    {"star_backtracks", "*ab", "aab", true},
    {"star_matches_nothing", "report*", "report", true},
    {"question_one_character", "file?.log", "file7.log", true},
    {"question_not_zero", "file?.log", "file.log", false},
    {"question_not_two", "file?.log", "file12.log", false},
    {"question_one_accented_character", "caf?", "cafe\xcc\x81", true},
    {"question_one_multibyte", "?.txt", "\xe6\x97\xa5.txt", true},
    {"wildcard_and_word", "*.pdf annual", "Annual.pdf", true},
    {"wildcard_and_word_one_fails", "*.pdf annual", "Annual.doc", false},
    {"stray_bytes_match_themselves", "r\xe9sum", "R\xe9SUM\xe9", true},
    {"stray_byte_is_no_character", "r\xe9sum", "r\xc3\xa9sum", false},
    {"empty_pattern_matches_all", "", "anything", true},
};

INSTANTIATE_TEST_SUITE_P(cases, name_pattern_test, testing::ValuesIn(cases), case_name);

TEST(name_pattern, takes_the_words_of_several_arguments) {
    // The arguments are split at spaces and pooled into three words, all of which must match:
    // "annual" anywhere, "*.pdf" and "2020*" over the whole name. Each refused name below fails on
    // exactly one of them, the first on "2020*" and the second on "annual".
    const name_pattern pattern(std::vector<std::string>{"annual", "*.pdf 2020*"});
    EXPECT_FALSE(pattern.empty());
    EXPECT_TRUE(pattern.matches("2020 Annual.pdf"));
    EXPECT_FALSE(pattern.matches("2019 Annual.pdf"));
    EXPECT_FALSE(pattern.matches("2020 summary.pdf"));
}

}  // namespace
