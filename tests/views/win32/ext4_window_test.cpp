// An ext4 volume in the real frame: browsed in modern mode, with its sizes past
// 4 GiB in the list; refused in classic mode as the older program refuses it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"
#include "tests/views/win32/explorer_fixture.h"
#include "views/date_text.h"
#include "views/error_texts.h"

namespace {

std::string ext4_image() { return test_env::native_path(test_env::tmp_dir() + "/views_ext4/ext4.img"); }

// The text of a list cell, or "" when there is no row of that name.
std::string cell_of_row(HWND list, const std::string& name, int column) {
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = name.c_str();
    const int row = ListView_FindItem(list, -1, &find);
    if (row < 0) return "";
    char text[260] = {};
    ListView_GetItemText(list, row, column, text, sizeof text);
    return text;
}

using ext4_window = explorer_fixture;

TEST_F(ext4_window, modern_mode_browses_it) {
    mode = program_mode::modern;
    open_images({ext4_image()});
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(notices, std::vector<std::string>{});
    HTREEITEM partition = child(root(), "Harddisk0_Partition1");
    expand(partition);
    // By name, as Explorer's tree, not in the directory's order.
    EXPECT_EQ(child_texts(partition), (std::vector<std::string>{"docs", "lost+found"}));
    expand(child(partition, "docs"));
    EXPECT_EQ(child_texts(child(partition, "docs")), std::vector<std::string>{"inner"});
    select(partition);
    run_until_idle();
    HWND list = frame->item_list();
    // Explorer's kilobytes, grouped as the user's locale groups them.
    char separator[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof separator);
    EXPECT_EQ(cell_of_row(list, "huge", 1), std::string("5") + separator + "242" + separator + "880 KB")
        << "the size's high half counts";
    EXPECT_EQ(cell_of_row(list, "small.txt", 1), "1 KB");
    EXPECT_EQ(cell_of_row(list, "docs", 2), "directory");
    // Dates beyond the 32-bit field: 2100-03-04 and a moment before 1970.
    EXPECT_EQ(cell_of_row(list, "future.txt", 3), list_date_text(std::int64_t{4107819967}, view_policy_for(program_mode::modern).times));
    EXPECT_NE(cell_of_row(list, "future.txt", 3), list_date_text(static_cast<std::int32_t>(4107819967u)));
    EXPECT_EQ(cell_of_row(list, "past.txt", 3), list_date_text(std::int64_t{-100}, view_policy_for(program_mode::modern).times));
    EXPECT_NE(cell_of_row(list, "past.txt", 3), unrepresentable_date_text);
}

TEST_F(ext4_window, classic_mode_refuses_it_for_its_inode_size) {
    open_images({ext4_image()});
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "Error 'EXT2-fs: unsupported inode size., may be your filesystem corrupt.' occured "
                           "while scaning disks.",
                           no_linux_disks_text}));
    EXPECT_EQ(child_texts(root()), std::vector<std::string>{});
}

}  // namespace
