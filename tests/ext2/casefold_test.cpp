// Names in casefold directories: the compared form agrees with e2fsck's own
// casefold comparison on pairs it was shown (case, full folding, decomposition,
// canonical order, Hangul, code points newer than the encoding's version), and
// a directory matches as Linux does: casefold directories fold, others and
// classic volumes compare bytes, strict mode refuses a name that is not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "ext2/casefold_name.h"
#include "ext2/directory_name_match.h"
#include "ext2/ext2_file_reader.h"
#include "ext2/inode_fields.h"
#include "tests/ext2/debugfs_reference.h"
#include "tests/support/test_env.h"

namespace {

std::string volume_file(const std::string& name) { return test_env::fixture_file("casefold_volumes", name); }

TEST(casefold_name, pairs_match_as_e2fsck_compares_them) {
    const auto rows = read_tsv(volume_file("pairs.tsv"));
    ASSERT_GT(rows.size(), 20u);
    int same = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        SCOPED_TRACE(row[1] + " / " + row[2]);
        const auto first = casefold_key(row[1]);
        const auto second = casefold_key(row[2]);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first == *second, row[3] == "1");
        same += row[3] == "1";
    }
    // Both verdicts are among the pairs, or the comparison above proves little.
    EXPECT_GT(same, 0);
    EXPECT_LT(same, static_cast<int>(rows.size()));
}

TEST(casefold_name, bytes_that_are_not_utf8_have_no_folded_form) {
    for (const char* bytes : {"bad\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(casefold_key(bytes).has_value());
    }
}

// The directory /cf, /cf/Sub or /plain of a fixture volume, by walking from the root.
struct directory_on_volume {
    opened_image image;
    inode_image directory{};

    directory_on_volume(const std::string& file, program_mode mode, const std::string& name)
        : image(test_env::native_path(volume_file(file)), mode) {
        directory_walk(image.volume(), image.volume().root_inode(), [&](const directory_child& c) {
            if (c.name == name) directory = c.inode;
        });
    }
    name_match match(const std::string& wanted, const std::string& stored) {
        return directory_name_match(image.volume(), directory, wanted)(stored);
    }
};

TEST(directory_name_match, folds_in_casefold_directories_of_modern_volumes_only) {
    struct match_case {
        const char* file;
        program_mode mode;
        const char* directory;
        const char* wanted;
        const char* stored;
        name_match expected;
    };
    const match_case cases[] = {
        {"casefold.img", program_mode::modern, "cf", "readme.txt", "ReadMe.TXT", name_match::folded},
        {"casefold.img", program_mode::modern, "cf", "ReadMe.TXT", "ReadMe.TXT", name_match::exact},
        {"casefold.img", program_mode::modern, "cf", "CAF\xc3\x89.TXT", "Cafe\xcc\x81.txt", name_match::folded},
        {"casefold.img", program_mode::modern, "cf", "readme.tx", "ReadMe.TXT", name_match::none},
        // Bytes that are not UTF-8 match themselves only; in strict mode not even that.
        {"casefold.img", program_mode::modern, "cf", "bad\xff", "bad\xff", name_match::exact},
        {"casefold.img", program_mode::modern, "cf", "BAD\xff", "bad\xff", name_match::none},
        {"casefold_strict.img", program_mode::modern, "cf", "bad\xff", "bad\xff", name_match::none},
        {"casefold_strict.img", program_mode::modern, "cf", "readme.txt", "ReadMe.TXT", name_match::folded},
        {"casefold.img", program_mode::modern, "plain", "readme.txt", "ReadMe.TXT", name_match::none},
        {"casefold.img", program_mode::classic, "cf", "readme.txt", "ReadMe.TXT", name_match::none},
        {"casefold.img", program_mode::classic, "cf", "ReadMe.TXT", "ReadMe.TXT", name_match::exact},
    };
    for (const match_case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.directory + ": " + c.wanted + " / " + c.stored +
                     (c.mode == program_mode::classic ? " classic" : " modern"));
        directory_on_volume d(c.file, c.mode, c.directory);
        ASSERT_TRUE(inode_is_directory(d.directory));
        EXPECT_EQ(d.match(c.wanted, c.stored), c.expected);
    }
}

}  // namespace
