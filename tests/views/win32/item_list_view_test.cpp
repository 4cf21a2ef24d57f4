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
#include "tests/views/win32/list_frame_fixture.h"
#include "views/date_text.h"

namespace {

using item_list = list_frame;

const char* const partition_label = "Harddisk0_Partition1";

std::vector<std::string> file_titles() { return {"Name", "Size", "Type", "Modified", "Attributes"}; }
std::vector<std::string> partition_titles() { return {"Name", "Type", "Size"}; }

std::vector<int> column_formats(HWND list)
{
    std::vector<int> formats;
    for (int c = 0;; ++c) {
        LVCOLUMNA read{};
        read.mask = LVCF_FMT;
        if (!SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&read)))
            return formats;
        formats.push_back(read.fmt & LVCFMT_JUSTIFYMASK);
    }
}

std::string window_text(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The commands of a pop-up, 0 for a separator.
std::vector<UINT> commands_of(HMENU popup)
{
    std::vector<UINT> commands;
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        commands.push_back(GetMenuItemID(popup, i) == static_cast<UINT>(-1) ? 0 : GetMenuItemID(popup, i));
    return commands;
}

HMENU arrange_submenu(HMENU menu)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    if (!GetMenuItemInfoA(menu, ID_ARRANGE_ICONS, FALSE, &info))
        return nullptr;
    return info.hSubMenu;
}

TEST_F(item_list, directory_columns_texts_and_images_match_debugfs)
{
    open_frame({list_image("list.img")});
    show_directory("kinds", list_inode_of("/kinds"));
    EXPECT_EQ(column_titles(), file_titles());
    EXPECT_EQ(column_formats(list()),
              (std::vector<int>{LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT}));

    std::map<std::string, debugfs_child> listed;
    for (const debugfs_child& c : debugfs_listing("kinds"))
        listed[c.name] = c;
    ASSERT_EQ(item_count(), static_cast<int>(listed.size()));
    ASSERT_EQ(listed.size(), kinds_shown.size());
    for (int i = 0; i < item_count(); ++i) {
        const std::string name = item_text(i, 0);
        SCOPED_TRACE(name);
        ASSERT_EQ(listed.count(name), 1u) << "a name debugfs does not list";
        const shown_entry& shown = kinds_shown.at(name);
        EXPECT_EQ(item_text(i, 1), shown.size);
        EXPECT_EQ(item_text(i, 2), shown.type);
        EXPECT_EQ(item_text(i, 3), list_date_text(listed[name].mtime));
        EXPECT_EQ(item_text(i, 4), shown.attributes);
        EXPECT_EQ(item_image(i), static_cast<int>(shown.kind));
    }
}

TEST_F(item_list, partition_columns_texts_and_images)
{
    open_frame({list_image("parts.img")});
    EXPECT_EQ(column_titles(), partition_titles());
    EXPECT_EQ(column_formats(list()), (std::vector<int>{LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT}));
    ASSERT_EQ(item_count(), 2);
    EXPECT_EQ(column_texts(0), (std::vector<std::string>{"Harddisk0_Partition2", "Harddisk0_Partition3"}));
    EXPECT_EQ(column_texts(1), (std::vector<std::string>{"Linux native file system (ext2fs/xiafs)",
                                                         "Linux native file system (ext2fs/xiafs)"}));
    EXPECT_EQ(column_texts(2), (std::vector<std::string>{"2 MB", "4 MB"}));
    EXPECT_EQ(item_image(0), static_cast<int>(item_kind::partition));
    EXPECT_EQ(item_image(1), static_cast<int>(item_kind::partition));
}

// Each column once for its own order and once more for the reverse; the
// first column starts sorted, so its first click reverses it.
TEST_F(item_list, clicks_on_the_headers_sort_every_directory_column_both_ways)
{
    open_frame({list_image("list.img")});
    show_directory("sort", list_inode_of("/sort"));
    ASSERT_EQ(item_count(), 7);
    for (const order_case& c : directory_orders) {
        SCOPED_TRACE(c.description);
        if (c.column != 0)
            click_header(c.column);
        EXPECT_EQ(column_texts(0), c.names);
        click_header(c.column);
        EXPECT_EQ(column_texts(0), reversed(c.names));
        EXPECT_EQ(views->list().state().sort_column, c.column);
        EXPECT_EQ(views->list().state().sort_direction, -1);
    }
}

TEST_F(item_list, clicks_on_the_headers_sort_every_partition_column_both_ways)
{
    open_frame({list_image("parts.img")});
    for (const order_case& c : partition_orders) {
        SCOPED_TRACE(c.description);
        if (c.column != 0)
            click_header(c.column);
        EXPECT_EQ(column_texts(0), c.names);
        click_header(c.column);
        EXPECT_EQ(column_texts(0), reversed(c.names));
    }
}

TEST_F(item_list, sort_state_resets_between_the_root_and_a_directory)
{
    open_frame({list_image("list.img")});
    const auto& state = views->list().state();
    click_header(2);  // Size of the partitions
    click_header(2);
    ASSERT_EQ(state.sort_column, 2);
    ASSERT_EQ(state.sort_direction, -1);

    show_directory("sort", list_inode_of("/sort"));
    EXPECT_EQ(state.sort_column, 2) << "the column stays: Type of the directory";
    EXPECT_EQ(state.sort_direction, 1);
    EXPECT_EQ(column_texts(0), directory_orders[2].names);

    click_header(3);
    click_header(3);
    EXPECT_EQ(column_texts(0), reversed(directory_orders[3].names));
    show_directory("kinds", list_inode_of("/kinds"));
    EXPECT_EQ(state.sort_column, 3) << "directory after directory keeps the sort";
    EXPECT_EQ(state.sort_direction, -1);

    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(views->root_item()));
    run_until_idle();
    EXPECT_EQ(state.sort_column, 0) << "back at the root: by name";
    EXPECT_EQ(state.sort_direction, 1);
    EXPECT_EQ(column_texts(0), std::vector<std::string>{partition_label});

    show_directory("sort", list_inode_of("/sort"));
    EXPECT_EQ(column_texts(0), directory_orders[0].names);
}

TEST_F(item_list, opening_rows)
{
    open_frame({list_image("list.img")});
    HTREEITEM partition = views->partition_item(0);
    HTREEITEM sort = views->add_directory(partition, "sort", list_inode_of("/sort"));
    views->add_directory(partition, "kinds", list_inode_of("/kinds"));

    // The partition row opens the partition.
    ASSERT_EQ(item_count(), 1);
    double_click_item(0);
    EXPECT_EQ(views->selected(), partition);
    EXPECT_EQ(window_text(frame->list_title()), std::string(" Contents of '") + partition_label + "/'");

    // A directory row opens its tree item.
    const auto names = column_texts(0);
    const auto at = [&](const std::string& name) {
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    };
    ASSERT_GE(at("sort"), 0);
    double_click_item(at("sort"));
    EXPECT_EQ(views->selected(), sort);
    ASSERT_EQ(item_count(), 7);
    HTREEITEM charlie = views->add_directory(sort, "charlie", 0);  // its inode is never read here

    // A file row opens nothing.
    const auto sorted = column_texts(0);
    const int alpha = static_cast<int>(std::find(sorted.begin(), sorted.end(), "alpha") - sorted.begin());
    const int charlie_row = static_cast<int>(std::find(sorted.begin(), sorted.end(), "charlie") - sorted.begin());
    double_click_item(alpha);
    EXPECT_EQ(views->selected(), sort);
    EXPECT_EQ(item_count(), 7);

    // Two rows, one of them a directory: Enter opens nothing.
    select_items({alpha, charlie_row});
    press_enter();
    EXPECT_EQ(views->selected(), sort);

    // The directory alone: Enter opens it.
    select_items({charlie_row});
    press_enter();
    EXPECT_EQ(views->selected(), charlie);
}

TEST_F(item_list, a_directory_row_without_a_tree_item_opens_nothing)
{
    open_frame({list_image("list.img")});
    HTREEITEM partition = views->partition_item(0);
    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(partition));
    run_until_idle();
    const auto names = column_texts(0);
    const int kinds = static_cast<int>(std::find(names.begin(), names.end(), "kinds") - names.begin());
    ASSERT_LT(kinds, item_count());
    double_click_item(kinds);
    EXPECT_EQ(views->selected(), partition);
}

TEST_F(item_list, title_strip_names_what_is_listed)
{
    open_frame({list_image("list.img")});
    EXPECT_EQ(window_text(frame->list_title()), " Contents of 'My Computer'");
    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(views->partition_item(0)));
    run_until_idle();
    EXPECT_EQ(window_text(frame->list_title()), std::string(" Contents of '") + partition_label + "/'");
    show_directory("sort", list_inode_of("/sort"));
    EXPECT_EQ(window_text(frame->list_title()), std::string(" Contents of '") + partition_label + "/sort/'");
}

TEST_F(item_list, arrange_submenus_follow_the_contents_in_both_menus)
{
    open_frame({list_image("list.img")});
    const std::vector<UINT> partitions = {ID_ARRANGE_BY_NAME, ID_ARRANGE_BY_TYPE, ID_ARRANGE_BY_SIZE, 0,
                                          ID_AUTO_ARRANGE};
    const std::vector<UINT> files = {ID_ARRANGE_BY_NAME, ID_ARRANGE_BY_SIZE, ID_ARRANGE_BY_TYPE, ID_ARRANGE_BY_DATE,
                                     0, ID_AUTO_ARRANGE};
    HMENU main_menu = GetMenu(frame->handle());
    HMENU context_menu = frame->list_context_menu();
    const auto check = [&](const std::vector<UINT>& want, bool up_enabled) {
        HMENU in_main = arrange_submenu(main_menu);
        HMENU in_context = arrange_submenu(context_menu);
        ASSERT_NE(in_main, nullptr);
        ASSERT_NE(in_context, nullptr);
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
    show_directory("sort", list_inode_of("/sort"));
    {
        SCOPED_TRACE("directory");
        check(files, true);
    }
    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(views->root_item()));
    run_until_idle();
    {
        SCOPED_TRACE("root again");
        check(partitions, false);
    }
}

TEST_F(item_list, arrange_commands_sort_with_direction_plus_one)
{
    open_frame({list_image("list.img")});
    show_directory("sort", list_inode_of("/sort"));
    struct arrange_case {
        WORD command;
        int column;
    };
    const arrange_case cases[] = {
        {ID_ARRANGE_BY_SIZE, 1}, {ID_ARRANGE_BY_DATE, 3}, {ID_ARRANGE_BY_TYPE, 2}, {ID_ARRANGE_BY_NAME, 0},
        {ID_ARRANGE_BY_NAME, 0},  // again: no reversal, unlike a second click
    };
    for (const arrange_case& c : cases) {
        SCOPED_TRACE(c.command);
        command(c.command);
        run_until_idle();
        EXPECT_EQ(column_texts(0), directory_orders[static_cast<std::size_t>(c.column)].names);
    }
}

TEST_F(item_list, arrange_by_size_of_the_partitions_sorts_their_size_column)
{
    open_frame({list_image("parts.img")});
    command(ID_ARRANGE_BY_SIZE);
    run_until_idle();
    EXPECT_EQ(views->list().state().sort_column, 2);
    EXPECT_EQ(column_texts(0), partition_orders[2].names);
}

// Drags the divider at the right edge of a header item by dx pixels with the
// mouse, as a user does; the frame must be shown.
void drag_divider(HWND list, int column, int dx)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    POINT at{r.right - 1, (r.top + r.bottom) / 2};
    ClientToScreen(header, &at);
    // Moves made by SetCursorPos reach no window under Wine; input moves do.
    const auto move_to = [](POINT p) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(p.x, 65536, GetSystemMetrics(SM_CXSCREEN));
        input.mi.dy = MulDiv(p.y, 65536, GetSystemMetrics(SM_CYSCREEN));
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof input);
        shell_test::drain_messages();
    };
    const auto button = [](DWORD flag) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flag;
        SendInput(1, &input, sizeof input);
        shell_test::drain_messages();
    };
    move_to(at);
    button(MOUSEEVENTF_LEFTDOWN);
    move_to({at.x + dx / 2, at.y});
    move_to({at.x + dx, at.y});
    button(MOUSEEVENTF_LEFTUP);
}

int column_width(HWND list, int column)
{
    return static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

TEST_F(item_list, a_column_width_change_lands_in_the_widths_of_what_is_shown)
{
    open_frame({list_image("list.img")}, frame_display::shown);
    show_directory("sort", list_inode_of("/sort"));
    ASSERT_EQ(column_width(list(), 1), 100) << "the default width";
    drag_divider(list(), 1, 40);
    run_until_idle();
    EXPECT_EQ(column_width(list(), 1), 140);
    EXPECT_EQ(settings->file_widths[1], 140);
    EXPECT_EQ(settings->parts_widths[1], 100);

    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(views->root_item()));
    run_until_idle();
    EXPECT_EQ(column_width(list(), 1), 100) << "the partitions' own width";
    Sleep(GetDoubleClickTime() + 50);  // two presses on a divider would be a double-click
    drag_divider(list(), 1, -30);
    run_until_idle();
    EXPECT_EQ(settings->parts_widths[1], 70);
    EXPECT_EQ(settings->file_widths[1], 140);

    show_directory("sort", list_inode_of("/sort"));
    EXPECT_EQ(column_width(list(), 1), 140) << "the directory columns come back with their width";

    // A double-click on a divider fits the column to its texts.
    Sleep(GetDoubleClickTime() + 50);
    drag_divider(list(), 0, 0);
    drag_divider(list(), 0, 0);
    run_until_idle();
    EXPECT_NE(column_width(list(), 0), 100);
    EXPECT_EQ(settings->file_widths[0], column_width(list(), 0));

    close_frame();
    EXPECT_EQ(key.dword("right_view", "file_widths_1"), 140u);
    EXPECT_EQ(key.dword("right_view", "parts_widths_1"), 70u);
    EXPECT_EQ(key.dword("right_view", "file_widths_2"), 100u) << "columns nobody resized keep their width";
    EXPECT_EQ(key.dword("right_view", "parts_widths_0"), 100u);
}

TEST_F(item_list, saved_widths_make_the_columns_and_minus_1_leaves_the_width_to_the_control)
{
    key.set_dword("right_view", "file_widths_0", 230);
    key.set_dword("right_view", "file_widths_1", static_cast<DWORD>(-1));
    key.set_dword("right_view", "parts_widths_0", 180);
    open_frame({list_image("list.img")});
    EXPECT_EQ(column_width(list(), 0), 180);
    show_directory("sort", list_inode_of("/sort"));
    EXPECT_EQ(column_width(list(), 0), 230);
    EXPECT_GT(column_width(list(), 1), 0) << "the control's own width";
    EXPECT_EQ(column_width(list(), 2), 100);
    // Switching the layouts back and forth writes no width.
    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(views->root_item()));
    run_until_idle();
    show_directory("kinds", list_inode_of("/kinds"));
    EXPECT_EQ(settings->file_widths[0], 230);
    EXPECT_EQ(settings->file_widths[1], -1);
    EXPECT_EQ(settings->parts_widths[0], 180);
    EXPECT_EQ(settings->parts_widths[1], 100);
}

TEST_F(item_list, a_damaged_directory_keeps_the_rows_read_before_the_damage)
{
    open_frame({test_env::data_dir() + "/ext2-corpus/root_size_beyond_its_blocks.img"});
    SendMessageA(frame->navigation_tree(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(views->partition_item(0)));
    run_until_idle();
    ASSERT_EQ(views->errors.size(), 1u);
    EXPECT_EQ(views->errors[0],
              "Error 'Damaged record in directory inode 2 at byte 1024 (rec_len 0, name_len 0): rec_len is 0, may be "
              "your filesystem corrupt.' occured while scaning directory.");
    EXPECT_EQ(column_texts(0), (std::vector<std::string>{"big", "hello", "link", "lost+found", "sub"}));
}

TEST_F(item_list, a_text_request_for_no_row_is_left_unanswered)
{
    open_frame({list_image("list.img")});
    NMLVDISPINFOA request{};
    request.hdr.hwndFrom = list();
    request.hdr.idFrom = IDC_ITEM_LIST;
    request.hdr.code = LVN_GETDISPINFOA;
    char untouched[] = "untouched";
    request.item.mask = LVIF_TEXT | LVIF_IMAGE;
    request.item.lParam = 5;  // the root lists one partition
    request.item.pszText = untouched;
    request.item.cchTextMax = sizeof untouched;
    request.item.iImage = -7;
    SendMessageA(frame->handle(), WM_NOTIFY, IDC_ITEM_LIST, reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(request.item.pszText, untouched);
    EXPECT_STREQ(untouched, "untouched");
    EXPECT_EQ(request.item.iImage, -7);
}

TEST_F(item_list, pictures_in_each_view_mode)
{
    open_frame({list_image("list.img")}, frame_display::shown);
    show_directory("kinds", list_inode_of("/kinds"));
    const std::string folder = shell_test::output_folder("views-list-screenshots");
    struct mode {
        const char* name;
        WORD command;
    } modes[] = {{"large-icons", ID_VIEW_LARGE_ICONS},
                 {"small-icons", ID_VIEW_SMALL_ICONS},
                 {"list", ID_VIEW_LIST},
                 {"details", ID_VIEW_DETAILS}};
    for (const mode& m : modes) {
        SCOPED_TRACE(m.name);
        command(m.command);
        run_until_idle();
        RedrawWindow(frame->handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        shell_test::drain_messages();
        Sleep(150);  // lets the X server show what was drawn before it is read back
        const std::string path = folder + "/item-list-" + m.name + ".bmp";
        ASSERT_TRUE(shell_test::save_window_picture(frame->handle(), path)) << path;
        std::printf("saved %s\n", path.c_str());
    }
}

}  // namespace
