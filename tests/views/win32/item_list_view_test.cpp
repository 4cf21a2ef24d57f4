// The item list in the real frame under Wine: its columns, texts and images
// against debugfs, sorting by clicks on the column headers, opening rows,
// column widths into the settings, the title strip, the arrange submenus.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/test_env.h"
#include "tests/views/list_expectations.h"
#include "tests/views/list_images.h"
#include "tests/views/win32/list_window.h"
#include "views/date_text.h"

namespace {

using item_list = list_window;

// The one partition the root lists for list.img; the expected titles are built from it.
const char* const partition_label = "Harddisk0_Partition1";

// Size is column 1 and Type column 2 here, while the partitions have them the other way round. A
// column index therefore changes its meaning between the two layouts.
std::vector<std::string> file_titles() { return {"Name", "Size", "Type", "Modified", "Attributes"}; }
std::vector<std::string> partition_titles() { return {"Name", "Type", "Size"}; }

// The commands of a pop-up, 0 for a separator.
std::vector<UINT> commands_of(HMENU popup) {
    std::vector<UINT> commands;
    // GetMenuItemID returns -1 for an item that opens a submenu, so such an item would also come
    // out as 0.
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        commands.push_back(GetMenuItemID(popup, i) == static_cast<UINT>(-1) ? 0 : GetMenuItemID(popup, i));
    return commands;
}

// Finds the item by its command at whatever depth it sits, not by position. The result is null
// when the menu has no such item or the item opens no submenu.
HMENU arrange_submenu(HMENU menu) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    if (!GetMenuItemInfoA(menu, ID_ARRANGE_ICONS, FALSE, &info)) return nullptr;
    return info.hSubMenu;
}

TEST_F(item_list, directory_columns_texts_and_images_match_debugfs) {
    open_images({list_image("list.img")});
    show_directory("kinds");
    EXPECT_EQ(column_titles(), file_titles());
    EXPECT_EQ(column_formats(), (std::vector<int>{LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT}));

    // Keyed by name because the list's order need not be that of debugfs.
    std::map<std::string, debugfs_child> listed;
    for (const debugfs_child& c : debugfs_listing("kinds")) listed[c.name] = c;
    ASSERT_EQ(list_item_count(), static_cast<int>(listed.size()));
    // The table of expected texts must cover the directory exactly: with equal counts here and a
    // lookup for each row below, neither side can hold an entry the other lacks.
    ASSERT_EQ(listed.size(), kinds_shown.size());
    for (int i = 0; i < list_item_count(); ++i) {
        const std::string name = item_text(i, 0);
        SCOPED_TRACE(name);
        ASSERT_EQ(listed.count(name), 1u) << "a name debugfs does not list";
        // at() throws for a name the table does not have, so an unexpected row fails the test
        // instead of being compared with an empty entry.
        const shown_entry& shown = kinds_shown.at(name);
        EXPECT_EQ(item_text(i, 1), shown.size);
        EXPECT_EQ(item_text(i, 2), shown.type);
        EXPECT_EQ(item_text(i, 3), list_date_text(listed[name].mtime));
        EXPECT_EQ(item_text(i, 4), shown.attributes);
        // The kind's numeric value serves as the index into the image list, so reordering
        // item_kind without the images breaks this.
        EXPECT_EQ(item_image(i), static_cast<int>(shown.kind));
    }
}

TEST_F(item_list, partition_columns_texts_and_images) {
    open_images({list_image("parts.img")});
    EXPECT_EQ(column_titles(), partition_titles());
    EXPECT_EQ(column_formats(), (std::vector<int>{LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT}));
    ASSERT_EQ(list_item_count(), 2);
    EXPECT_EQ(column_texts(0), (std::vector<std::string>{"Harddisk0_Partition2", "Harddisk0_Partition3"}));
    EXPECT_EQ(column_texts(1), (std::vector<std::string>{"Linux native file system (ext2fs/xiafs)",
                                                         "Linux native file system (ext2fs/xiafs)"}));
    EXPECT_EQ(column_texts(2), (std::vector<std::string>{"2 MB", "4 MB"}));
    EXPECT_EQ(item_image(0), static_cast<int>(item_kind::partition));
    EXPECT_EQ(item_image(1), static_cast<int>(item_kind::partition));
}

// Each column once for its own order and once more for the reverse; the
// first column starts sorted, so its first click reverses it.
void sorts_by_clicks(list_window& w, const std::vector<order_case>& orders) {
    for (const order_case& c : orders) {
        SCOPED_TRACE(c.description);
        // Column 0 skips this click, so its case works only while the list is still in its first
        // order by name. For another column the first click sorts upwards and the second, below,
        // gives direction -1.
        if (c.column != 0) w.click_header(c.column);
        EXPECT_EQ(w.column_texts(0), c.names);
        w.click_header(c.column);
        EXPECT_EQ(w.column_texts(0), reversed(c.names));
        EXPECT_EQ(w.list_view().state().sort_column, c.column);
        EXPECT_EQ(w.list_view().state().sort_direction, -1);
    }
}

TEST_F(item_list, clicks_on_the_headers_sort_every_directory_column_both_ways) {
    open_images({list_image("list.img")});
    show_directory("sort");
    ASSERT_EQ(list_item_count(), 7);
    sorts_by_clicks(*this, directory_orders);
}

TEST_F(item_list, clicks_on_the_headers_sort_every_partition_column_both_ways) {
    open_images({list_image("parts.img")});
    sorts_by_clicks(*this, partition_orders);
}

TEST_F(item_list, sort_state_resets_between_the_root_and_a_directory) {
    open_images({list_image("list.img")});
    // Kept as a reference, since the checks after each step must see the state as it is then.
    const auto& state = list_view().state();
    click_header(2);  // Size of the partitions
    // The second click turns the direction to -1; without it the return to 1 in the directory
    // could not be told from no change.
    click_header(2);
    ASSERT_EQ(state.sort_column, 2);
    ASSERT_EQ(state.sort_direction, -1);

    show_directory("sort");
    EXPECT_EQ(state.sort_column, 2) << "the column stays: Type of the directory";
    EXPECT_EQ(state.sort_direction, 1);
    EXPECT_EQ(column_texts(0), directory_orders[2].names);

    // Column 3, the date, exists only in a directory; the partitions have columns 0 to 2.
    click_header(3);
    click_header(3);
    EXPECT_EQ(column_texts(0), reversed(directory_orders[3].names));
    show_directory("kinds");
    EXPECT_EQ(state.sort_column, 3) << "directory after directory keeps the sort";
    EXPECT_EQ(state.sort_direction, -1);

    // Sorting by column 3 cannot carry over to the root, and here both column and direction start
    // afresh.
    show(root());
    EXPECT_EQ(state.sort_column, 0) << "back at the root: by name";
    EXPECT_EQ(state.sort_direction, 1);
    EXPECT_EQ(column_texts(0), std::vector<std::string>{partition_label});

    // The directory now opens by name: the earlier sort by date was given up at the root and is
    // not remembered.
    show_directory("sort");
    EXPECT_EQ(column_texts(0), directory_orders[0].names);
}

HTREEITEM selected_item(HWND tree) { return TreeView_GetSelection(tree); }

TEST_F(item_list, opening_rows) {
    open_images({list_image("list.img")});
    HTREEITEM disk = partition();

    // The partition row opens the partition.
    ASSERT_EQ(list_item_count(), 1);
    // The root is still shown, so row 0 is the partition. Opening a row is judged by the tree's
    // selection, which the list's contents and title follow.
    double_click_item(0);
    EXPECT_EQ(selected_item(tree()), disk);
    EXPECT_EQ(title(), std::string(" Contents of '") + partition_label + "/'");

    // A directory row opens its tree item.
    ASSERT_GE(row_named("sort"), 0);
    double_click_item(row_named("sort"));
    HTREEITEM sort = child(disk, "sort");
    EXPECT_EQ(selected_item(tree()), sort);
    ASSERT_EQ(list_item_count(), 7);
    expand(sort);  // its children read, as once it has been drawn

    // A file row opens nothing.
    double_click_item(row_named("alpha"));
    EXPECT_EQ(selected_item(tree()), sort);
    EXPECT_EQ(list_item_count(), 7);

    // Two rows, one of them a directory: Enter opens nothing.
    select_items({row_named("alpha"), row_named("charlie")});
    // alpha is the file and charlie the directory. The same directory opens below when selected
    // alone, so it is the second row that prevents it here.
    press_enter();
    EXPECT_EQ(selected_item(tree()), sort);

    // The directory alone: Enter opens it.
    select_items({row_named("charlie")});
    press_enter();
    EXPECT_EQ(selected_item(tree()), child(sort, "charlie"));
    EXPECT_EQ(title(), std::string(" Contents of '") + partition_label + "/sort/charlie/'");
}

// The root's name stands without a slash, while a partition or folder path ends in one.
TEST_F(item_list, title_strip_names_what_is_listed) {
    open_images({list_image("list.img")});
    EXPECT_EQ(title(), " Contents of 'My Computer'");
    show(partition());
    EXPECT_EQ(title(), std::string(" Contents of '") + partition_label + "/'");
    show_directory("sort");
    EXPECT_EQ(title(), std::string(" Contents of '") + partition_label + "/sort/'");
}

TEST_F(item_list, arrange_submenus_follow_the_contents_in_both_menus) {
    open_images({list_image("list.img")});
    const std::vector<UINT> partitions = {ID_ARRANGE_BY_NAME, ID_ARRANGE_BY_TYPE, ID_ARRANGE_BY_SIZE, 0,
                                          ID_AUTO_ARRANGE};
    const std::vector<UINT> files = {ID_ARRANGE_BY_NAME, ID_ARRANGE_BY_SIZE, ID_ARRANGE_BY_TYPE, ID_ARRANGE_BY_DATE, 0,
                                     ID_AUTO_ARRANGE};
    HMENU main_menu = GetMenu(frame->handle());
    HMENU context_menu = frame->list_context_menu();
    // An ASSERT inside the lambda leaves only the lambda, so the later steps of the test still run
    // after a failure.
    const auto check = [&](const std::vector<UINT>& want, bool up_enabled) {
        // Both submenus are looked up on each call, so the check holds even if the frame replaces
        // them when the contents change.
        HMENU in_main = arrange_submenu(main_menu);
        HMENU in_context = arrange_submenu(context_menu);
        ASSERT_NE(in_main, nullptr);
        ASSERT_NE(in_context, nullptr);
        // Destroying a menu destroys its submenus too, so one handle shared by both menus would be
        // destroyed twice.
        EXPECT_NE(in_main, in_context) << "each menu owns its own copy";
        EXPECT_EQ(commands_of(in_main), want);
        EXPECT_EQ(commands_of(in_context), want);
        const bool disabled = frame->update_table().state_of(ID_UP_ONE_LEVEL) & kit::ui_update_table::disabled_bit;
        EXPECT_EQ(!disabled, up_enabled) << "Up One Level";
    };
    {
        SCOPED_TRACE("root");
        check(partitions, false);
    }
    show_directory("sort");
    {
        SCOPED_TRACE("directory");
        check(files, true);
    }
    // Going back shows that the partition commands replace the file commands again, and that Up
    // One Level is disabled once more.
    show(root());
    {
        SCOPED_TRACE("root again");
        check(partitions, false);
    }
}

TEST_F(item_list, arrange_commands_sort_with_direction_plus_one) {
    open_images({list_image("list.img")});
    show_directory("sort");
    struct arrange_case {
        WORD command;
        int column;
    };
    // Size comes first because the directory opens sorted by name, so the first command must
    // already change the order. The column is the index into directory_orders.
    const arrange_case cases[] = {
        {ID_ARRANGE_BY_SIZE, 1}, {ID_ARRANGE_BY_DATE, 3}, {ID_ARRANGE_BY_TYPE, 2},
        {ID_ARRANGE_BY_NAME, 0}, {ID_ARRANGE_BY_NAME, 0},  // again: no reversal, unlike a second click
    };
    for (const arrange_case& c : cases) {
        SCOPED_TRACE(c.command);
        command(c.command);
        run_until_idle();
        EXPECT_EQ(column_texts(0), directory_orders[static_cast<std::size_t>(c.column)].names);
    }
}

TEST_F(item_list, arrange_by_size_of_the_partitions_sorts_their_size_column) {
    open_images({list_image("parts.img")});
    // The same command sorts column 1 in a directory; here it must reach column 2, where the
    // partitions have their size.
    command(ID_ARRANGE_BY_SIZE);
    run_until_idle();
    EXPECT_EQ(list_view().state().sort_column, 2);
    EXPECT_EQ(column_texts(0), partition_orders[2].names);
}

TEST_F(item_list, a_column_width_change_lands_in_the_widths_of_what_is_shown) {
    open_images({list_image("list.img")}, frame_visibility::shown);
    show_directory("sort");
    ASSERT_EQ(column_width(1), 100) << "the default width";
    // The divider moves right by 40, so the width goes from 100 to 140. Only the directory's saved
    // width may follow; the partitions' column 1 stays at 100.
    drag_divider(1, 40);
    run_until_idle();
    EXPECT_EQ(column_width(1), 140);
    EXPECT_EQ(settings->file_widths[1], 140);
    EXPECT_EQ(settings->parts_widths[1], 100);

    show(root());
    EXPECT_EQ(column_width(1), 100) << "the partitions' own width";
    Sleep(GetDoubleClickTime() + 50);  // two presses on a divider would be a double-click
    // From 100 down by 30 gives 70, this time in the partitions' widths, with the directory's 140
    // left alone.
    drag_divider(1, -30);
    run_until_idle();
    EXPECT_EQ(settings->parts_widths[1], 70);
    EXPECT_EQ(settings->file_widths[1], 140);

    show_directory("sort");
    EXPECT_EQ(column_width(1), 140) << "the directory columns come back with their width";

    // A double-click on a divider fits the column to its texts.
    Sleep(GetDoubleClickTime() + 50);
    // Two presses without movement and without a pause between them count as a double-click.
    drag_divider(0, 0);
    drag_divider(0, 0);
    run_until_idle();
    // The fitted width depends on the font, so the test asks only that it differs from the default
    // and that the settings hold the same number.
    EXPECT_NE(column_width(0), 100);
    EXPECT_EQ(settings->file_widths[0], column_width(0));

    // Up to here the widths were checked in memory; after closing they are read from the stored
    // settings.
    close();
    EXPECT_EQ(key.dword("right_view", "file_widths_1"), 140u);
    EXPECT_EQ(key.dword("right_view", "parts_widths_1"), 70u);
    EXPECT_EQ(key.dword("right_view", "file_widths_2"), 100u) << "columns nobody resized keep their width";
    EXPECT_EQ(key.dword("right_view", "parts_widths_0"), 100u);
}

TEST_F(item_list, saved_widths_make_the_columns_and_minus_1_leaves_the_width_to_the_control) {
    // The values must be stored before the images are opened, as the columns take their widths
    // from them when they are made.
    key.set_dword("right_view", "file_widths_0", 230);
    // Stored as a DWORD with all bits set, which reads back as the int -1 checked at the end.
    key.set_dword("right_view", "file_widths_1", static_cast<DWORD>(-1));
    key.set_dword("right_view", "parts_widths_0", 180);
    open_images({list_image("list.img")});
    EXPECT_EQ(column_width(0), 180);
    show_directory("sort");
    EXPECT_EQ(column_width(0), 230);
    EXPECT_GT(column_width(1), 0) << "the control's own width";
    EXPECT_EQ(column_width(2), 100);
    // Switching the layouts back and forth writes no width.
    show(root());
    show_directory("kinds");
    EXPECT_EQ(settings->file_widths[0], 230);
    // The column has a real width on screen by now, yet the setting must stay -1; saving the
    // control's choice would fix the width for good.
    EXPECT_EQ(settings->file_widths[1], -1);
    EXPECT_EQ(settings->parts_widths[0], 180);
    EXPECT_EQ(settings->parts_widths[1], 100);
}

TEST_F(item_list, a_damaged_directory_keeps_the_rows_read_before_the_damage) {
    open_images({test_env::data_dir() + "/ext2-corpus/root_size_beyond_its_blocks.img"});
    show(partition());
    // Guards the back() below, which needs at least one report.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(),
              "Error 'Damaged record in directory inode 2 at byte 1024 (rec_len 0, name_len 0): rec_len is 0, may be "
              "your filesystem corrupt.' occured while scaning directory.");
    // The five names come from the records ahead of byte 1024. A record length of 0 gives no way
    // to the next record, so reading ends there and what was read stays listed.
    EXPECT_EQ(column_texts(0), (std::vector<std::string>{"big", "hello", "link", "lost+found", "sub"}));
}

TEST_F(item_list, a_text_request_for_no_row_is_left_unanswered) {
    open_images({list_image("list.img")});
    // Built by hand as the list control sends it when it wants a row's text and image, because the
    // control itself would not ask for a row that does not exist.
    NMLVDISPINFOA request{};
    request.hdr.hwndFrom = list();
    request.hdr.idFrom = IDC_ITEM_LIST;
    request.hdr.code = LVN_GETDISPINFOA;
    char untouched[] = "untouched";
    request.item.mask = LVIF_TEXT | LVIF_IMAGE;
    request.item.lParam = 5;  // the root lists one partition
    request.item.pszText = untouched;
    request.item.cchTextMax = sizeof untouched;
    // An index no image has, so an answer of 0 would be noticed too.
    request.item.iImage = -7;
    SendMessageA(frame->handle(), WM_NOTIFY, IDC_ITEM_LIST, reinterpret_cast<LPARAM>(&request));
    // A handler can answer by pointing pszText elsewhere or by writing into the buffer, so both
    // the pointer and the characters are checked.
    EXPECT_EQ(request.item.pszText, untouched);
    EXPECT_STREQ(untouched, "untouched");
    EXPECT_EQ(request.item.iImage, -7);
}

TEST_F(item_list, pictures_in_each_view_mode) {
    open_images({list_image("list.img")}, frame_visibility::shown);
    show_directory("kinds");
    const std::string folder = shell_test::output_folder("views-list-screenshots");
    for (const shell_test::view_mode_picture& m : shell_test::view_mode_pictures) {
        SCOPED_TRACE(m.name);
        command(m.command);
        // The view change has to be worked off before the picture is taken, or it could show the
        // previous mode.
        run_until_idle();
        const std::string path = folder + "/item-list-" + m.name + ".bmp";
        ASSERT_TRUE(shell_test::save_settled_picture(frame->handle(), path)) << path;
        std::printf("saved %s\n", path.c_str());
    }
}

}  // namespace
