// The property sheets of the real frame on an e2fsprogs-made image: every field of
// the file page for a file, a file of 3,000,000,000 bytes, a directory and a link,
// the partition page, the sheet of a tree item, the title and each page's picture
// against the list's large images. Pictures go to <test tmp>/copy-dialogs.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/test_env.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/views/win32/selection_fixture.h"
#include "views/date_text.h"

namespace {

using copy_ui_test::control_text;

// What a 32 x 32 picture looks like, drawn on white.
std::vector<COLORREF> pixels_of(const std::function<void(HDC)>& draw) {
    // Icon and list image go through the same white 32 x 32 bitmap, so their transparent parts
    // come out alike and the two can be compared pixel by pixel. The result has 1024 colours, row
    // by row.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen and not the memory DC: a new memory DC holds a monochrome bitmap,
    // and one compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels.push_back(GetPixel(dc, x, y));
    // The bitmap has to leave the DC before it is deleted, because a bitmap still selected into a
    // DC cannot be deleted.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::vector<COLORREF> image_pixels(HIMAGELIST images, int index) {
    return pixels_of([&](HDC dc) { ImageList_Draw(images, index, dc, 0, 0, ILD_NORMAL); });
}

// The handle stays the static control's own and is not destroyed here. Without an icon the result
// is empty, which equals no 1024-pixel picture, so the comparison in the test fails instead of
// drawing nothing.
std::vector<COLORREF> icon_pixels(HWND page) {
    const auto icon = reinterpret_cast<HICON>(SendDlgItemMessageA(page, IDC_PAGE_ICON, STM_GETICON, 0, 0));
    if (!icon) return {};
    return pixels_of([&](HDC dc) { DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL); });
}

// One sheet to ask for and what it must show: `folder` and `row` say how to reach the item, the
// rest is expected.
struct sheet_case {
    const char* description;
    // An empty path shows the list of volumes, as the partition's case needs.
    std::vector<std::string> folder;  // below the root; shown in the list
    const char* row;                  // the row whose sheet is asked for; null: the folder's, from the tree
    // Control ID to exact text. Only the controls named here are checked, so a case can leave out
    // a field it makes no claim about.
    std::map<int, std::string> fields;
    int image;                // of the large list images
    std::vector<int> absent;  // controls the page must not have
};

// googletest finds this by the argument's type and prints the description in its messages in place
// of the struct's raw bytes.
void PrintTo(const sheet_case& c, std::ostream* os) { *os << c.description; }

const std::string label = selection_label;

// The cases are built when googletest sets up the parameterized tests, before a fixture object
// exists, so the inode numbers come from a static function of the fixture.
std::vector<sheet_case> sheet_cases() {
    const auto inode = [](const char* path) { return std::to_string(selection_fixture::inode_of(path)); };
    // The three times of the first file differ, so a sheet that swaps two of them fails.
    // 3000000000 is above 2147483647, the largest signed 32-bit number; read as one it would be
    // -1294967296. The link's size is the length of the path it holds.
    return {
        {"file",
         {label, "props"},
         "readme",
         {{IDC_PAGE_NAME, "readme"},
          {IDC_PAGE_TYPE, "regular file"},
          {IDC_PAGE_LOCATION, label + "/props/"},
          {IDC_PAGE_SIZE, "8"},
          {IDC_PAGE_CREATED, long_date_text(1100000000)},
          {IDC_PAGE_MODIFIED, long_date_text(1200000000)},
          {IDC_PAGE_ACCESSED, long_date_text(1000000000)},
          {IDC_PAGE_ATTRIBUTES, "-rw-r-----"},
          {IDC_PAGE_INODE, inode("/props/readme")}},
         0,
         {}},
        {"file_of_3000000000_bytes",
         {label, "props"},
         "huge",
         {{IDC_PAGE_NAME, "huge"},
          {IDC_PAGE_TYPE, "regular file"},
          {IDC_PAGE_SIZE, "3000000000"},
          {IDC_PAGE_INODE, inode("/props/huge")}},
         0,
         {}},
        {"directory",
         {label, "props"},
         "folder",
         {{IDC_PAGE_NAME, "folder"},
          {IDC_PAGE_TYPE, "directory"},
          {IDC_PAGE_LOCATION, label + "/props/"},
          {IDC_PAGE_SIZE, "1024"},
          {IDC_PAGE_ATTRIBUTES, "drwxr-xr-x"},
          {IDC_PAGE_INODE, inode("/props/folder")}},
         1,
         {}},
        {"link",
         {label, "props"},
         "link",
         {{IDC_PAGE_NAME, "link"},
          {IDC_PAGE_TYPE, "link"},
          {IDC_PAGE_SIZE, "6"},
          {IDC_PAGE_ATTRIBUTES, "lrwxrwxrwx"},
          {IDC_PAGE_INODE, inode("/props/link")}},
         2,
         {}},
        {"partition",
         {},
         "Harddisk0_Partition1",
         {{IDC_PAGE_NAME, label},
          {IDC_PAGE_TYPE, "Linux native file system (ext2fs/xiafs)"},
          {IDC_PAGE_LOCATION, "\\Device\\Harddisk0\\Partition1"},
          {IDC_PAGE_SIZE, "8 MB"}},
         8,
         {IDC_PAGE_CREATED, IDC_PAGE_MODIFIED, IDC_PAGE_ACCESSED, IDC_PAGE_ATTRIBUTES, IDC_PAGE_INODE}},
        {"tree_item",
         {label, "props"},
         nullptr,
         {{IDC_PAGE_NAME, "props"},
          {IDC_PAGE_TYPE, "directory"},
          {IDC_PAGE_LOCATION, label + "/"},
          {IDC_PAGE_INODE, inode("/props")}},
         1,
         {}},
    };
}

// Joins the window fixture to the table, so each case runs as a test of its own with a fresh
// fixture.
class property_sheets : public selection_fixture, public testing::WithParamInterface<sheet_case> {};

TEST_P(property_sheets, show_every_field_and_the_kind_picture) {
    const sheet_case& c = GetParam();
    open_selection_image();
    show_folder(c.folder);
    // The focus chooses the sheet's subject: the selected row of the list, or the folder shown
    // when the tree has it.
    if (c.row) {
        focus(frame->item_list());
        set_row_selected(c.row, true);
    } else {
        focus(tree());
    }
    // A case without a row is named after the last part of its folder, so that folder must not be
    // empty; back() has nothing to give there.
    const std::string name = c.row ? c.row : c.folder.back();
    HIMAGELIST large = frame->large_list_images();
    // Posted and not sent, so the call returns before the sheet opens and the lambda can work the
    // sheet while messages are served.
    post_command(ID_PROPERTIES);
    while_serving([&] {
        HWND sheet = wait_for_sheet(name);
        ASSERT_NE(sheet, nullptr);
        EXPECT_NE(copy_ui_test::text_of(sheet).find("Properties"), std::string::npos)
            << "a properties title: " << copy_ui_test::text_of(sheet);
        HWND page = sheet_page(sheet);
        ASSERT_NE(page, nullptr);
        for (const auto& [control, text] : c.fields) {
            SCOPED_TRACE(control);
            EXPECT_EQ(control_text(page, control), text);
        }
        // Null means the page has no such control at all; a hidden one would still be found and
        // fail.
        for (int control : c.absent) EXPECT_EQ(GetDlgItem(page, control), nullptr) << control;
        const auto icon = icon_pixels(page);
        // Equal to the expected picture and different from another one: image 0 is set against 1,
        // the others against 0. The second check fails if the list's pictures all look alike, when
        // the first would prove nothing.
        EXPECT_EQ(icon, image_pixels(large, c.image)) << "the large list image " << c.image;
        EXPECT_NE(icon, image_pixels(large, c.image == 0 ? 1 : 0));
        copy_ui_test::save_picture(sheet, std::string("sheet_") + c.description);
        copy_ui_test::click(sheet, IDOK);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });
    // Compared with an empty vector and not by empty(), so that a failure prints the reports that
    // came.
    EXPECT_EQ(reports, std::vector<std::string>{});
}

// The description becomes the end of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(kinds, property_sheets, testing::ValuesIn(sheet_cases()),
                         [](const auto& info) { return std::string(info.param.description); });

// The fields of a modern volume's file: a size past 4 GiB and a time past 2038,
// which the 32-bit fields alone would show as 1 GiB and 1964, and the creation
// time the fixture set, which the change time would not show.
using modern_property_sheets = selection_fixture;

TEST_F(modern_property_sheets, show_sizes_and_times_beyond_the_32_bit_fields) {
    mode = program_mode::modern;
    open_images({test_env::native_path(test_env::tmp_dir() + "/views_ext4/ext4.img")}, frame_visibility::shown);
    // 5368709120 is 4294967296 + 1073741824, so its low 32 bits alone say 1 GiB. 4107819967 as a
    // signed 32-bit number is -187147329, almost six years before 1970. The expected dates are
    // written with the modern mode's `times` policy, as the sheet must write them.
    const struct {
        const char* row;
        std::map<int, std::string> fields;
    } rows[] = {
        {"huge", {{IDC_PAGE_SIZE, "5368709120"}}},
        {"future.txt",
         {{IDC_PAGE_MODIFIED, long_date_text(std::int64_t{4107819967}, view_policy_for(program_mode::modern).times)},
          {IDC_PAGE_CREATED, long_date_text(std::int64_t{1234567890}, view_policy_for(program_mode::modern).times)}}},
    };
    show_folder({"Harddisk0_Partition1"});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        focus(frame->item_list());
        // Sets every row, not just the wanted one, so the row of the round before is deselected.
        for (const std::string& name : list_names()) set_row_selected(name, name == r.row);
        post_command(ID_PROPERTIES);
        while_serving([&] {
            HWND sheet = wait_for_sheet(r.row);
            ASSERT_NE(sheet, nullptr);
            HWND page = sheet_page(sheet);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(control_text(page, IDC_PAGE_NAME), r.row);
            for (const auto& [control, text] : r.fields) EXPECT_EQ(control_text(page, control), text) << control;
            copy_ui_test::click(sheet, IDOK);
            EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
        });
    }
    EXPECT_EQ(reports, std::vector<std::string>{});
}

}  // namespace
