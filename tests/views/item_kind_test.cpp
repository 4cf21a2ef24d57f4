// The item kind tables and the kind of an inode mode.
#include <gtest/gtest.h>

#include <string>

#include "views/kind_names.h"

namespace {

// The mode is kept at 16 bits, the width of the field in an inode.
struct mode_case {
    const char* description;
    std::uint16_t mode;
    item_kind expected;
};

class kind_from_mode_test : public testing::TestWithParam<mode_case> {};

// The type is the top four bits taken as one number: 0x41ED has 0x4000 there, a directory, and
// 0x1ED, octal 755, as permissions.
TEST_P(kind_from_mode_test, looks_only_at_the_type_bits) {
    EXPECT_EQ(kind_from_mode(GetParam().mode), GetParam().expected);
}

// The sixteen possible values of the top four bits each occur: seven name a kind and nine give
// unknown. They have to be compared as a whole, not bit by bit: a block device, 0x6000, contains
// the bits of both a directory, 0x4000, and a character device, 0x2000.
const mode_case mode_cases[] = {
    {"directory_41ED", 0x41ED, item_kind::directory},
    {"regular_81A4", 0x81A4, item_kind::regular_file},
    {"link_A1FF", 0xA1FF, item_kind::link},
    {"fifo_11A4", 0x11A4, item_kind::fifo},
    {"socket_C1ED", 0xC1ED, item_kind::socket},
    {"character_device_2190", 0x2190, item_kind::character_device},
    {"block_device_61B0", 0x61B0, item_kind::block_device},
    {"no_type_bits_0000", 0x0000, item_kind::unknown},
    {"all_type_bits_F1FF", 0xF1FF, item_kind::unknown},
    {"undefined_type_3000", 0x3000, item_kind::unknown},
    {"undefined_type_5000", 0x5000, item_kind::unknown},
    {"undefined_type_7000", 0x7000, item_kind::unknown},
    {"undefined_type_9000", 0x9000, item_kind::unknown},
    {"undefined_type_B000", 0xB000, item_kind::unknown},
    {"undefined_type_D000", 0xD000, item_kind::unknown},
    {"undefined_type_E000", 0xE000, item_kind::unknown},
    // Permission bits that look like type bits must not change the kind.
    {"directory_with_every_permission_bit", 0x4FFF, item_kind::directory},
    {"regular_without_permissions", 0x8000, item_kind::regular_file},
};

INSTANTIATE_TEST_SUITE_P(modes, kind_from_mode_test, testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.description); });

// rank is the kind's place when rows are sorted by type. It is independent of the enum's own
// value.
struct table_row {
    item_kind kind;
    const char* name;
    int rank;
};

TEST(item_kind_tables, names_and_ranks_follow_the_kind_values) {
    // The ranks 0 to 9 are used once each, so two different kinds never tie on rank.
    const table_row rows[] = {
        {item_kind::regular_file, "regular file", 1},
        {item_kind::directory, "directory", 7},
        {item_kind::link, "link", 2},
        {item_kind::character_device, "character device", 5},
        {item_kind::block_device, "block device", 6},
        {item_kind::unknown, "UNKNOWN", 0},
        {item_kind::fifo, "fifo", 3},
        {item_kind::socket, "socket", 4},
        {item_kind::partition, "partition", 8},
        {item_kind::physical_disk, "physical disk", 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The tables are indexed by the enum's value, so reordering the enum without the tables
        // breaks the pairing that is checked here. kind_name has to give the same text as the
        // table.
        const int index = static_cast<int>(row.kind);
        EXPECT_STREQ(kind_names[index], row.name);
        EXPECT_STREQ(kind_name(row.kind), row.name);
        EXPECT_EQ(type_rank[index], row.rank);
    }
}

}  // namespace
