// Byte counts as the list, the partition page and the status bar show them.
#include <gtest/gtest.h>

#include <string>

#include "views/size_text.h"

namespace {

// Checks three ways of writing a byte count, each with its own function, fixture class and table
// of edge values. The tables share one case type and one naming function, and sit around the
// points where the unit or the rounding changes.
struct size_case {
    const char* description;
    std::uint64_t bytes;
    const char* expected;
};

std::string case_name(const testing::TestParamInfo<size_case>& info) { return info.param.description; }

class size_text_test : public testing::TestWithParam<size_case> {};

TEST_P(size_text_test, picks_the_unit_by_size) { EXPECT_EQ(size_text(GetParam().bytes), GetParam().expected); }

// Below 1024 the count stands without a unit, below 1073741824 it is in kilobytes rounded up, and
// from there on in megabytes rounded down. So 1025 gives "2 KB", while 1048575 bytes above a
// gibibyte still give "1024 MB".
const size_case size_cases[] = {
    {"zero", 0, "0"},
    {"plain_bytes", 512, "512"},
    {"last_plain_byte_count", 1023, "1023"},
    {"one_kilobyte", 1024, "1 KB"},
    {"rounds_kilobytes_up", 1025, "2 KB"},
    {"two_kilobytes", 2048, "2 KB"},
    {"one_mebibyte_stays_in_kilobytes", 1048576, "1024 KB"},
    {"just_under_a_gibibyte", 1073741823, "1048576 KB"},
    {"one_gibibyte_switches_to_megabytes", 1073741824, "1024 MB"},
    {"megabytes_round_down", 1073741824 + 1048575, "1024 MB"},
    {"largest_32_bit_size", 4294967295u, "4095 MB"},
    {"five_gibibytes_of_a_modern_volume", 5368709123u, "5120 MB"},
};

INSTANTIATE_TEST_SUITE_P(sizes, size_text_test, testing::ValuesIn(size_cases), case_name);

// A class of its own, because an instantiation runs the tests of its suite with all its values,
// and these expectations hold for megabyte_text only.
class megabyte_text_test : public testing::TestWithParam<size_case> {};

TEST_P(megabyte_text_test, divides_by_a_mebibyte_rounding_down) {
    EXPECT_EQ(megabyte_text(GetParam().bytes), GetParam().expected);
}

// Counts above 32 bits show that no high bits are lost: cut to 32 bits, eight gibibytes would read
// "0 MB".
const size_case megabyte_cases[] = {
    {"zero", 0, "0 MB"},
    {"just_under_a_mebibyte", 1048575, "0 MB"},
    {"one_mebibyte", 1048576, "1 MB"},
    {"six_gibibytes", 6442450944ull, "6144 MB"},
    {"eight_gibibytes_keeps_high_bits", 8589934592ull, "8192 MB"},
    {"four_gibibytes_and_a_mebibyte", 4294967296ull + 1048576, "4097 MB"},
    {"largest_64_bit_count", ~std::uint64_t{0}, "17592186044415 MB"},
};

INSTANTIATE_TEST_SUITE_P(sizes, megabyte_text_test, testing::ValuesIn(megabyte_cases), case_name);

class kilobyte_total_text_test : public testing::TestWithParam<size_case> {};

TEST_P(kilobyte_total_text_test, truncates_one_decimal_after_a_comma) {
    EXPECT_EQ(kilobyte_total_text(GetParam().bytes), GetParam().expected);
}

// The decimal is cut, not rounded: 103 bytes are 1030/1024 tenths, which gives 1, and 102 bytes
// are 1020/1024, which gives 0. The largest count would overflow 64 bits if it were multiplied by
// ten before the division.
const size_case kilobyte_cases[] = {
    {"zero", 0, "0,0 KB"},
    {"just_under_a_kilobyte_truncates", 1023, "0,9 KB"},
    {"one_kilobyte", 1024, "1,0 KB"},
    {"one_and_a_half", 1536, "1,5 KB"},
    {"ten_mebibytes", 10485760, "10240,0 KB"},
    {"five_gibibytes_and_some", 5368709820ull, "5242880,6 KB"},
    {"first_tenth", 103, "0,1 KB"},
    {"just_under_the_first_tenth", 102, "0,0 KB"},
    {"largest_64_bit_total", ~std::uint64_t{0}, "18014398509481983,9 KB"},
};

INSTANTIATE_TEST_SUITE_P(totals, kilobyte_total_text_test, testing::ValuesIn(kilobyte_cases), case_name);

}  // namespace
