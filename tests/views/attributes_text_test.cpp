// Inode modes as the ten-character permission strings of the list.
#include <gtest/gtest.h>

#include <string>

#include "views/attributes_text.h"

namespace {

struct attributes_case {
    const char* description;
    std::uint16_t mode;
    const char* expected;
};

// Each row runs as a test of its own, named by its description, which therefore has to be unique
// and made of letters, digits and underscores.
class attributes_text_test : public testing::TestWithParam<attributes_case> {};

TEST_P(attributes_text_test, spells_type_and_permissions) {
    const std::string text = attributes_text(GetParam().mode);
    EXPECT_EQ(text.size(), 10u);
    EXPECT_EQ(text, GetParam().expected);
}

// The top four bits of a mode choose the first letter, the low nine the rwx triples, and 0x800,
// 0x400 and 0x200 the special marks. 0x89ED is 0x8000 + 0x800 + 0x1ED: a regular file, rwxr-xr-x,
// whose first x turns into s. A special mark replaces an x only; where the execute bit is clear
// the place stays a dash, as in 0x89AD.
const attributes_case attributes_cases[] = {
    {"directory", 0x41ED, "drwxr-xr-x"},
    {"regular_file", 0x81A4, "-rw-r--r--"},
    {"fifo_is_f_not_p", 0x11A4, "frw-r--r--"},
    {"set_user_id_over_execute", 0x89ED, "-rwsr-xr-x"},
    {"set_user_id_without_execute_hidden", 0x89AD, "-rw-r-xr-x"},
    {"sticky_over_execute", 0x43FF, "drwxrwxrwt"},
    {"sticky_without_execute_hidden", 0x43FE, "drwxrwxrw-"},
    {"link", 0xA1FF, "lrwxrwxrwx"},
    {"character_device", 0x2190, "crw--w----"},
    {"block_device", 0x61B0, "brw-rw----"},
    {"socket", 0xC1ED, "srwxr-xr-x"},
    {"set_group_id_over_execute", 0x85FD, "-rwxrwsr-x"},
    {"set_group_id_without_execute_hidden", 0x85F5, "-rwxrw-r-x"},
    {"every_special_bit_with_every_execute", 0x8FFF, "-rwsrwsrwt"},
    {"every_special_bit_without_execute", 0x8FB6, "-rw-rw-rw-"},
    {"no_bits_at_all", 0x0000, "----------"},
    {"unknown_type_shows_dash", 0xF1FF, "-rwxrwxrwx"},
    {"only_other_execute", 0x8001, "---------x"},
};

INSTANTIATE_TEST_SUITE_P(modes, attributes_text_test, testing::ValuesIn(attributes_cases),
                         [](const auto& info) { return std::string(info.param.description); });

}  // namespace
