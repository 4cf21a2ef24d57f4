// Selections in the real frame on an e2fsprogs-made image, worked as a user works
// them: the status bar's counts and totals, both context menus and the context
// item with every event that clears it, which item "P&roperties" shows, and "&Copy
// to ..." from the list and from the tree's menu through the shell's folder browser
// into a folder of the prefix's C: drive, compared with debugfs's own copy.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "base/wide_text.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "copy/win32/copy_progress_dialog.h"
#include "resources/resource_ids.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/views/win32/selection_fixture.h"
#include "views/win32/selection_commands.h"

namespace {

using copy_ui_test::click;
using copy_ui_test::text_of;

constexpr UINT menu_get_hmenu = 0x01E1;  // MN_GETHMENU

HMENU menu_of(HWND menu_window) { return reinterpret_cast<HMENU>(SendMessageA(menu_window, menu_get_hmenu, 0, 0)); }

// From a script: the sheet of `name` shows that name (and the type, if given) and is closed.
void expect_sheet_of(const std::string& name, const std::string& type = {}) {
    HWND sheet = wait_for_sheet(name);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(copy_ui_test::control_text(sheet_page(sheet), IDC_PAGE_NAME), name);
    if (!type.empty()) {
        EXPECT_EQ(copy_ui_test::control_text(sheet_page(sheet), IDC_PAGE_TYPE), type);
    }
    click(sheet, IDOK);
    EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
}

class selection_window : public selection_fixture {
public:
    const selection_commands& selection() const { return *views->selection(); }

    // Right-clicks a tree item and closes its menu: the item is the context item.
    void make_context_item(HTREEITEM item) {
        right_click_tree(item, [&] {
            ASSERT_NE(wait_for_menu(), nullptr);
            close_menu();
        });
        ASSERT_EQ(selection().context_item(), item);
    }
};

TEST_F(selection_window, status_bar_counts_and_totals_follow_the_selection) {
    open_selection_image();
    show_folder({selection_label, "sizes"});
    ASSERT_EQ(list_names().size(), 5u);
    // 1000 + 2000 + 3000 bytes and the link's 1000: 7000 bytes are 6 KB and 856 bytes.
    EXPECT_EQ(status_part(0), "5 object(s)");
    EXPECT_EQ(status_part(1), "6,8 KB");

    for (const char* name : {"a1000", "b2000", "c3000", "dir"}) set_row_selected(name, true);
    // The directory counts as an object and adds nothing: 6000 bytes, 5 KB and 880.
    EXPECT_EQ(status_part(0), "4 object(s) selected");
    EXPECT_EQ(status_part(1), "5,8 KB");
    EXPECT_EQ(selection().selected_count(), 4u);
    EXPECT_EQ(selection().selected_bytes(), 6000u);
    copy_ui_test::save_picture(frame->handle(), "status_four_selected");

    set_row_selected("b2000", false);
    EXPECT_EQ(status_part(0), "3 object(s) selected");
    EXPECT_EQ(status_part(1), "3,9 KB");

    // All at once, as a click on empty space or a select-all gives it.
    ListView_SetItemState(frame->item_list(), -1, 0, LVIS_SELECTED);
    EXPECT_EQ(status_part(0), "5 object(s)");
    EXPECT_EQ(status_part(1), "6,8 KB");
    EXPECT_EQ(selection().selected_count(), 0u);
    ListView_SetItemState(frame->item_list(), -1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(status_part(0), "5 object(s) selected");
    EXPECT_EQ(status_part(1), "6,8 KB");

    // A new fill starts the counters again.
    show_folder({selection_label, "props"});
    EXPECT_EQ(selection().selected_count(), 0u);
    EXPECT_EQ(status_part(0), std::to_string(list_names().size()) + " object(s)");

    show_folder({});
    EXPECT_EQ(status_part(0), "1 object(s)");
    EXPECT_EQ(status_part(1), "0,0 KB");
}

TEST_F(selection_window, my_computer_has_no_menu_and_then_properties_shows_nothing) {
    open_selection_image();
    right_click_tree(root(), [] {
        Sleep(500);
        EXPECT_FALSE(menu_is_up());
    });
    EXPECT_EQ(selection().context_item(), root()) << "it stays the context item";
    post_command(ID_PROPERTIES);
    while_serving([] { EXPECT_EQ(wait_for_sheet("", 1500), nullptr); });
}

TEST_F(selection_window, the_tree_menu_of_an_unselected_partition_shows_that_partition) {
    open_selection_image();
    show_folder({selection_label, "props"});
    HTREEITEM partition = child(root(), selection_label);
    right_click_tree(partition, [&] {
        HWND menu = wait_for_menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu_of(menu), frame->tree_context_menu());
        copy_ui_test::save_picture(menu, "tree_context_menu");
        choose_menu_letter('r');
        expect_sheet_of(selection_label, "Linux native file system (ext2fs/xiafs)");
    });
    EXPECT_EQ(selection().context_item(), nullptr) << "a Properties command that reached its sheet clears it";
    EXPECT_EQ(TreeView_GetSelection(tree()), child(child(root(), selection_label), "props"));
}

struct clearing_event {
    const char* description;
    std::function<void(selection_window&)> happen;
    bool clears;
};

class context_item_clearing : public selection_window, public testing::WithParamInterface<clearing_event> {};

TEST_P(context_item_clearing, after_a_right_click_on_a_directory) {
    open_selection_image();
    show_folder({});
    expand_path({selection_label});
    focus(tree());
    make_context_item(child(child(root(), selection_label), "copy"));
    GetParam().happen(*this);
    if (GetParam().clears)
        EXPECT_EQ(selection().context_item(), nullptr);
    else
        EXPECT_NE(selection().context_item(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    events, context_item_clearing,
    testing::Values(clearing_event{"tree_selection_change",
                                   [](selection_window& t) {
                                       t.show_folder({selection_label, "sizes"});
                                   },
                                   true},
                    clearing_event{"pane_focus", [](selection_window& t) { t.focus(t.frame->item_list()); }, true},
                    clearing_event{"list_right_click",
                                   [](selection_window& t) {
                                       t.right_click_list(selection_label, [] {
                                           ASSERT_NE(wait_for_menu(), nullptr);
                                           close_menu();
                                       });
                                   },
                                   true},
                    // "My Computer" is selected: the toolbar's Properties shows nothing, but
                    // it came from a control.
                    clearing_event{"toolbar_properties",
                                   [](selection_window& t) {
                                       t.post_command(ID_PROPERTIES, t.frame->toolbar());
                                       t.while_serving([] { EXPECT_EQ(wait_for_sheet("", 1500), nullptr); });
                                   },
                                   true},
                    // "Copy to ..." keeps it (the browser asks where to copy it to); the tree
                    // that gets the focus back when the browser goes clears it.
                    clearing_event{"copy_to_then_focus_back",
                                   [](selection_window& t) {
                                       t.post_command(ID_COPY_TO);
                                       t.while_serving([&t] {
                                           HWND browser = copy_ui_test::wait_for_own_window("Browse for Folder");
                                           ASSERT_NE(browser, nullptr);
                                           EXPECT_NE(t.selection().context_item(), nullptr);
                                           click(browser, IDCANCEL);
                                           EXPECT_TRUE(copy_ui_test::wait_until_gone(browser));
                                       });
                                   },
                                   true}),
    [](const auto& info) { return std::string(info.param.description); });

TEST_F(selection_window, properties_of_two_rows_show_the_folder_they_are_in) {
    open_selection_image();
    show_folder({selection_label, "props"});
    focus(frame->item_list());
    set_row_selected("readme", true);
    set_row_selected("folder", true);
    post_command(ID_PROPERTIES);
    while_serving([] { expect_sheet_of("props", "directory"); });
}

TEST_F(selection_window, the_toolbar_button_means_the_selected_tree_item) {
    open_selection_image();
    show_folder({selection_label, "props"});
    focus(tree());
    make_context_item(child(child(root(), selection_label), "copy"));
    post_command(ID_PROPERTIES, frame->toolbar());
    while_serving([] { expect_sheet_of("props", "directory"); });
}

TEST_F(selection_window, copy_to_with_no_row_selected_asks_for_a_selection) {
    open_selection_image();
    show_folder({selection_label, "copy"});
    focus(frame->item_list());
    post_command(ID_COPY_TO);
    while_serving([&] {
        HWND box = copy_ui_test::wait_for_own_window("Error");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(shell_test::message_box_text(box), "You mast select file(s) and/or directory(es).");
        EXPECT_EQ(GetWindow(box, GW_OWNER), frame->handle());
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
        copy_ui_test::save_picture(box, "nothing_to_copy");
        click(box, IDOK);
    });
}

// A fresh folder on the prefix's C: drive, the only one the browser can choose under Wine.
std::string fresh_c_folder(const std::string& name) {
    const std::string folder = "C:\\fennrook-tests\\" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The text of the folder the browser's tree has selected.
std::string browser_selection(HWND browser) {
    HWND folders = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
    HTREEITEM item = folders ? TreeView_GetSelection(folders) : nullptr;
    if (!item) return {};
    char text[MAX_PATH] = {};
    TVITEMA read{};
    read.mask = TVIF_TEXT | TVIF_HANDLE;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(folders, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    return text;
}

// In the shell's folder browser: the folder chosen, then OK.
void choose_folder(const std::string& folder) {
    HWND browser = copy_ui_test::wait_for_own_window("Browse for Folder");
    ASSERT_NE(browser, nullptr);
    const std::string last = folder.substr(folder.find_last_of('\\') + 1);
    // The browser may still be filling its tree when it shows.
    for (int i = 0; i < 50 && browser_selection(browser) != last; ++i) {
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
        Sleep(100);
    }
    if (browser_selection(browser) != last) {
        ADD_FAILURE() << "the browser selects '" << browser_selection(browser) << "', not " << folder;
        click(browser, IDCANCEL);
        return;
    }
    copy_ui_test::save_picture(browser, "folder_browser");
    click(browser, IDOK);
    EXPECT_TRUE(copy_ui_test::wait_until_gone(browser));
}

// Waits for the progress dialog to go by itself; a small copy may be over before
// it is seen at all. No other box may come meanwhile.
void copy_runs_to_its_end() {
    copy_ui_test::box_watcher others;
    if (HWND progress = copy_ui_test::wait_for_own_window("Copying ...", 2000)) {
        EXPECT_TRUE(copy_ui_test::wait_until_gone(progress, 60000));
    }
    EXPECT_EQ(others.seen(), std::vector<std::string>{});
}

// debugfs's copy of /copy, below these of its names.
std::map<std::string, copy_test::listed_item> debugfs_view(const std::vector<std::string>& names) {
    const std::string root = selection_fixture::fixture_file("rdump\\copy");
    std::map<std::string, copy_test::listed_item> view;
    for (const auto& [path, item] : copy_test::list_tree(root)) {
        for (const std::string& name : names)
            if (path == name || path.rfind(name + "/", 0) == 0) view[path] = item;
    }
    return view;
}

void expect_same_files(const std::string& target, const std::map<std::string, copy_test::listed_item>& view) {
    const std::string root = selection_fixture::fixture_file("rdump\\copy");
    for (const auto& [path, item] : view) {
        if (item.directory) continue;
        SCOPED_TRACE(path);
        EXPECT_EQ(copy_test::read_file(target + "/" + path), copy_test::read_file(root + "/" + path));
    }
}

TEST_F(selection_window, copy_to_from_the_list_copies_the_selected_rows) {
    open_selection_image();
    show_folder({selection_label, "copy"});
    focus(frame->item_list());
    const std::vector<std::string> chosen{"x.txt", "sub", "empty.txt", "empty_dir"};
    for (const std::string& name : chosen) set_row_selected(name, true);
    const std::string target = fresh_c_folder("copy_from_list");
    right_click_list("x.txt", [&] {
        HWND menu = wait_for_menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu_of(menu), frame->list_context_menu());
        copy_ui_test::save_picture(menu, "list_context_menu");
        choose_menu_letter('c');
        choose_folder(target);
        copy_runs_to_its_end();
    });
    EXPECT_EQ(reports, std::vector<std::string>{});
    const auto view = debugfs_view(chosen);
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(copy_test::list_tree(target), view);
    expect_same_files(target, view);
}

// Modern Copy to marks its files as from another computer only where the volume
// keeps named streams. Wine's folders keep none: a stream written there would be
// a file of its own ("x.txt:Zone.Identifier") beside each copy.
TEST_F(selection_window, a_modern_copy_to_a_volume_without_streams_writes_only_the_files) {
    mode = program_mode::modern;
    open_selection_image();
    show_folder({selection_label, "copy"});
    focus(frame->item_list());
    const std::vector<std::string> chosen{"x.txt", "sub"};
    for (const std::string& name : chosen) set_row_selected(name, true);
    const std::string target = fresh_c_folder("modern_copy_without_streams");
    post_command(ID_COPY_TO);
    while_serving([&] {
        // Modern mode asks in the system's folder dialog.
        EXPECT_TRUE(answer_copy_to_dialog(wide_of(target, CP_UTF8)));
        copy_runs_to_its_end();
    });
    EXPECT_EQ(reports, std::vector<std::string>{});
    const auto view = debugfs_view(chosen);
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(copy_test::list_tree(target), view);
    expect_same_files(target, view);
}

TEST_F(selection_window, copy_to_from_the_tree_menu_copies_that_directory_not_the_selected_one) {
    open_selection_image();
    show_folder({selection_label, "props"});
    focus(tree());
    const std::string target = fresh_c_folder("copy_from_tree");
    right_click_tree(child(child(root(), selection_label), "copy"), [&] {
        ASSERT_NE(wait_for_menu(), nullptr);
        choose_menu_letter('c');
        choose_folder(target);
        copy_runs_to_its_end();
    });
    EXPECT_EQ(reports, std::vector<std::string>{});
    std::map<std::string, copy_test::listed_item> expected;
    expected["copy"] = copy_test::listed_item{true, 0, 0};
    for (const auto& [path, item] : debugfs_view({"x.txt", "sub", "empty.txt", "empty_dir"}))
        expected["copy/" + path] = item;
    EXPECT_EQ(copy_test::list_tree(target), expected);
    expect_same_files(target + "/copy", debugfs_view({"x.txt", "sub"}));
}

}  // namespace
