// The composed texts of the two error types.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ext2fs_error.h"
#include "base/last_error.h"
#include "base/win32_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// What the system itself says of a code: FormatMessageA under Windows, the
// seam's table of English texts natively.
std::string system_text(std::uint32_t code) {
#ifdef _WIN32
    char* buffer = nullptr;
    // The system supplies the buffer, so the call gets the address of the pointer, cast to the
    // type the parameter has. It returns the length of the text, or 0 if it has none for the code,
    // and then the fixed text is used.
    DWORD n = FormatMessageA(0x1300, nullptr, code, 0x400, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n ? std::string(buffer, n) : "Unknown error\n";
    // The text has been copied into the string by now, so the system's buffer can go back.
    if (buffer) LocalFree(buffer);
    return text;
#else
    // Holds the codes these tests use; the default is the text expected for an unknown one.
    switch (code) {
        case 2: return "The system cannot find the file specified.\r\n";
        case 5: return "Access is denied.\r\n";
        case 112: return "There is not enough space on the disk.\r\n";
        default: return "Unknown error\n";
    }
#endif
}

// The hint starts with a comma of its own and follows the message directly, so a message that ends
// in a full stop gives "filesystem., may be".
TEST(ext2fs_error, appends_the_corruption_hint_without_a_separator) {
    const ext2fs::ext2fs_error error("Can't find an ext2 filesystem.");
    EXPECT_STREQ(error.what(), "Can't find an ext2 filesystem., may be your filesystem corrupt.");
}

TEST(ext2fs_error, text_is_composed_once_and_copies_keep_it) {
    const ext2fs::ext2fs_error error("EXT2-fs: unsupported inode size.");
    const char* first = error.what();
    EXPECT_EQ(first, error.what()) << "a second call must return the kept text";
    const ext2fs::ext2fs_error copy = error;
    EXPECT_STREQ(copy.what(), first);
    try {
        throw copy;
    } catch (const std::runtime_error& caught) {
        EXPECT_STREQ(caught.what(), "EXT2-fs: unsupported inode size., may be your filesystem corrupt.");
    }
}

struct code_case {
    const char* description;
    std::uint32_t code;
};

class win32_error_text : public ::testing::TestWithParam<code_case> {};

TEST_P(win32_error_text, is_message_because_and_the_system_text) {
    // The constructor gets only the message and takes the code from the thread's last error, so no
    // call that could change it may come between these two lines.
    win32::set_last_error(GetParam().code);
    const win32::win32_error error("Can't open partition");
    EXPECT_EQ(error.code(), GetParam().code);
    EXPECT_EQ(std::string(error.what()), "Can't open partition, because: " + system_text(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(codes, win32_error_text,
                         ::testing::Values(code_case{"access_denied", 5}, code_case{"no_file", 2},
                                           code_case{"disk_full", 112}, code_case{"unknown_code", 0x2BADF00D}),
                         [](const auto& info) { return std::string(info.param.description); });

TEST(win32_error, unknown_code_gives_the_fixed_description) {
    win32::set_last_error(0x2BADF00D);
    const win32::win32_error error("Can't open partition");
    EXPECT_STREQ(error.what(), "Can't open partition, because: Unknown error\n");
}

TEST(win32_error, system_text_keeps_its_line_end) {
    win32::set_last_error(5);
    // The error object lives only to the end of this statement, so its text is copied into a
    // string; a kept pointer would dangle.
    const std::string text = win32::win32_error("x").what();
    // With fewer than two characters, size() - 2 would wrap to a huge number and substr would
    // throw.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(win32_error, code_is_taken_at_construction_and_text_composed_once) {
    win32::set_last_error(5);
    const win32::win32_error error("Can't open physical drive '\\\\.\\PhysicalDrive0'");
    // Changed after construction on purpose: an error that looked up the code later would now
    // report 2 with its text.
    win32::set_last_error(2);
    EXPECT_EQ(error.code(), 5u);
    const std::string first = error.what();
    EXPECT_EQ(first, "Can't open physical drive '\\\\.\\PhysicalDrive0', because: " + system_text(5));
    // Compares two pointers, so both calls must return the same kept text.
    EXPECT_EQ(error.what(), error.what());
    const win32::win32_error copy = error;
    EXPECT_EQ(copy.code(), 5u);
    EXPECT_EQ(std::string(copy.what()), first);
}

#ifndef _WIN32
// Several errno values share one code: EACCES and EPERM both give 5, and a used-up quota, EDQUOT,
// gives 112 just as a full disk does. A caller that tests for one code thus covers both causes.
TEST(last_error_seam, maps_errno_to_the_codes_callers_test) {
    struct row {
        int err;
        std::uint32_t code;
    };
    const row rows[] = {{ENOENT, 2},  {ENOTDIR, 3},  {EACCES, 5},   {EPERM, 5},
                        {EEXIST, 80}, {ENOSPC, 112}, {EDQUOT, 112}, {ENAMETOOLONG, 206}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.err);
        EXPECT_EQ(win32::code_from_errno(r.err), r.code);
    }
}
#endif

}  // namespace
