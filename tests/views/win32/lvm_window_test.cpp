// LVM2 logical volumes in the real frame (the lvm fixture of tests/disk): a
// volume group over two drives shows its volumes after the drives' own
// partitions, browsed like them; the snapshot is refused by name.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/support/test_env.h"
#include "tests/views/win32/explorer_fixture.h"

namespace {

std::string lvm_file(const std::string& name) { return test_env::tmp_dir() + "/lvm/" + name; }

std::string span_group() {
    std::ifstream in(lvm_file("span.vg"));
    std::string name;
    std::getline(in, name);
    return name;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

using lvm_window = explorer_fixture;

TEST_F(lvm_window, a_group_over_two_drives_shows_its_volumes_as_partitions) {
    mode = program_mode::modern;
    open_images({test_env::native_path(lvm_file("span1.img")), test_env::native_path(lvm_file("span2.img"))});
    const std::string vg = span_group();
    EXPECT_EQ(reports, std::vector<std::string>{}) << "no error box";
    // The refused snapshot in one plain message, named by its image and volume.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Fennrook could not open the following:\n\n" + test_env::native_path(lvm_file("span1.img")) +
                              ", logical volume " + vg + "/snap\n    LVM logical volume " + vg +
                              "/snap is a snapshot, which is not read.\n\nThe other volumes are shown. To open an "
                              "image, choose File > Open image... or drop the image file on the window.");
    EXPECT_EQ(child_texts(root()),
              (std::vector<std::string>{vg + "-linear", vg + "-striped", vg + "-solo", vg + "-mirrored"}));
    HTREEITEM striped = child(root(), vg + "-striped");
    expand(striped);
    EXPECT_EQ(sorted(child_texts(striped)), (std::vector<std::string>{"data", "etc", "lost+found"}));
    HTREEITEM data = child(striped, "data");
    select(data);
    run_until_idle();
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = "spread";
    const int row = ListView_FindItem(frame->item_list(), -1, &find);
    ASSERT_GE(row, 0);
    char size[64] = {};
    ListView_GetItemText(frame->item_list(), row, 1, size, sizeof size);
    // The fixture's 1,400,000 bytes, in Explorer's kilobytes grouped as the locale groups them.
    char separator[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof separator);
    EXPECT_EQ(std::string(size), std::string("1") + separator + "368 KB");
}

TEST_F(lvm_window, classic_mode_shows_no_logical_volumes) {
    open_images({test_env::native_path(lvm_file("span1.img")), test_env::native_path(lvm_file("span2.img"))});
    EXPECT_EQ(child_texts(root()), std::vector<std::string>{});
}

}  // namespace
