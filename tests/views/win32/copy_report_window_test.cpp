// The copy report window of a modern copy in the real frame: a folder with a
// link, a fifo, a device, names Windows does not take and two names that differ
// in case only is copied with no box during the copy; at its end one window
// lists exactly what was left out, mapped and renamed (checked against debugfs's
// listing of the folder and the target folder's names), and saves it as UTF-8.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "copy/win32/copy_report_window.h"
#include "kit/notice_box.h"
#include "resources/resource_ids.h"
#include "tests/copy/copy_test_support.h"
#include "tests/copy/win32/dialog_driver.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/list_window.h"
#include "tests/views/win32/selection_fixture.h"
#include "views/win32/modern_folder_picker.h"

namespace {

std::string report_file(const std::string& name) { return test_env::tmp_dir() + "\\views_report\\" + name; }

struct volume_entry_line {
    std::string name;
    unsigned mode;
};

// debugfs's "ls -p" of the folder: /inode/mode/uid/gid/name/size/, without "." and "..".
std::vector<volume_entry_line> volume_listing() {
    std::ifstream in(report_file("report_listing.txt"));
    std::vector<volume_entry_line> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, '/');) fields.push_back(field);
        if (fields.size() < 6 || fields[5] == "." || fields[5] == "..") continue;
        entries.push_back({fields[5], static_cast<unsigned>(std::stoul(fields[2], nullptr, 8))});
    }
    return entries;
}

bool copied_kind(unsigned mode) {
    const unsigned kind = mode & 0170000;
    return kind == 0100000 || kind == 0040000;
}

struct report_row {
    std::string what, source, target, reason;
};

std::vector<report_row> rows_of(HWND window) {
    HWND list = GetDlgItem(window, copy_report_list);
    std::vector<report_row> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r)
        rows.push_back({list_cell_text(list, r, 0), list_cell_text(list, r, 1), list_cell_text(list, r, 2),
                        list_cell_text(list, r, 3)});
    return rows;
}

std::string fresh_c_folder(const std::string& name) {
    const std::string folder = "C:\\fennrook-tests\\" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// In modern mode's folder dialog (the system's): the folder chosen.
void choose_folder(const std::string& folder) { EXPECT_TRUE(answer_copy_to_dialog(wide_of(folder, CP_UTF8))); }

class copy_report_window_test : public selection_fixture {
protected:
    // Copy to... of the folder's context menu into target, then on_window with the
    // report window that ends the copy, which is closed after it. Returns the
    // titles of the windows met on the way beyond the expected ones.
    std::vector<std::string> copy_to_report_window(HTREEITEM folder, const std::string& target,
                                                   std::vector<std::string> expected_titles,
                                                   const std::function<void(HWND)>& on_window) {
        std::vector<std::string> others;
        expected_titles.insert(expected_titles.end(), {utf8_of(copy_target_title), copy_report_caption});
        right_click_tree(folder, [&] {
            ASSERT_NE(wait_for_menu(), nullptr);
            copy_ui_test::box_watcher watcher(expected_titles);
            choose_menu_letter('c');
            choose_folder(target);
            HWND window = copy_ui_test::wait_for_own_window(copy_report_caption, 60000);
            others = watcher.seen();
            ASSERT_NE(window, nullptr) << "the report window at the end of the copy";
            on_window(window);
            copy_ui_test::click(window, IDOK);
            EXPECT_TRUE(copy_ui_test::wait_until_gone(window));
        });
        return others;
    }
};

TEST_F(copy_report_window_test, lists_what_was_left_out_mapped_and_renamed_and_saves_it) {
    mode = program_mode::modern;
    open_images({test_env::native_path(report_file("report.img"))}, frame_visibility::shown);
    const std::string partition = "Harddisk0_Partition1";
    HTREEITEM folder = child(expand_path({partition}), "report");
    ASSERT_NE(folder, nullptr);
    focus(tree());
    const std::string target = fresh_c_folder("copy_report");
    const std::string saved = test_env::native_path(test_env::tmp_dir() + "/copy_report.txt");
    std::filesystem::remove(test_env::tmp_dir() + "/copy_report.txt");
    std::vector<report_row> rows;
    std::string heading, counts;
    const std::vector<std::string> others =
        copy_to_report_window(folder, target, {"Save copy report"}, [&](HWND window) {
            rows = rows_of(window);
            heading = copy_ui_test::control_text(window, copy_report_heading);
            counts = copy_ui_test::control_text(window, copy_report_counts);
            copy_ui_test::save_picture(window, "copy_report_window");
            copy_ui_test::click(window, copy_report_save);
            HWND save = copy_ui_test::wait_for_own_window("Save copy report");
            ASSERT_NE(save, nullptr);
            copy_ui_test::save_picture(save, "copy_report_save_dialog");
            const std::wstring name = wide_of(saved, CP_UTF8);
            SetDlgItemTextW(save, 0x047c, name.c_str());
            SetDlgItemTextW(save, 0x0480, name.c_str());
            copy_ui_test::click(save, IDOK);
            EXPECT_TRUE(copy_ui_test::wait_until_gone(save));
        });
    EXPECT_EQ(others, std::vector<std::string>{}) << "no box during the copy";
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(notices, std::vector<std::string>{});

    // What debugfs lists against what arrived: a name of a kind a copy makes is in
    // the target as it is, or in the report as mapped or renamed with a target that
    // exists; every other kind is in the report as left out; nothing else is.
    const std::vector<std::string> arrived = copy_test::names_in(target + "\\report");
    const std::set<std::string> arrived_names(arrived.begin(), arrived.end());
    std::set<std::string> expected_left_out, expected_changed;
    for (const volume_entry_line& e : volume_listing()) {
        if (!copied_kind(e.mode))
            expected_left_out.insert("report\\" + e.name);
        else if (!arrived_names.count(e.name))
            expected_changed.insert("report\\" + e.name);
    }
    ASSERT_EQ(expected_left_out, (std::set<std::string>{"report\\link", "report\\fifo", "report\\device"}));
    // The colon, the dots and one of the twins.
    ASSERT_EQ(expected_changed.size(), 3u);
    std::set<std::string> left_out, changed;
    std::map<std::string, int> kinds;
    for (const report_row& row : rows) {
        SCOPED_TRACE(row.source);
        ++kinds[row.what];
        if (row.what == "Left out by kind") {
            left_out.insert(row.source);
            EXPECT_TRUE(row.target.empty());
            EXPECT_NE(row.reason.find("a copy makes only files and folders"), std::string::npos) << row.reason;
        } else {
            EXPECT_TRUE(row.what == "Name mapped for the target" || row.what == "Renamed, the name met another")
                << row.what;
            changed.insert(row.source);
            const std::string name = row.target.substr(row.target.find_last_of('\\') + 1);
            EXPECT_EQ(row.target, "report\\" + name) << "below the folder the copy went to";
            EXPECT_TRUE(arrived_names.count(name)) << "the target " << row.target << " exists";
        }
    }
    EXPECT_EQ(left_out, expected_left_out);
    EXPECT_EQ(changed, expected_changed);
    EXPECT_EQ(kinds["Left out by kind"], 3);
    EXPECT_EQ(kinds["Name mapped for the target"], 2);
    EXPECT_EQ(kinds["Renamed, the name met another"], 1);
    EXPECT_EQ(heading, "The copy is finished. 6 items were not copied as they are on the volume:");
    EXPECT_EQ(counts, "Left out by kind: 3     Renamed, the name met another: 1     Name mapped for the target: 2");

    // The saved report: UTF-8, its lines ended by CR LF, every item in it.
    const std::string text = copy_test::read_file(saved);
    EXPECT_EQ(text.rfind("Copy report: 6 items not copied as asked\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Left out by kind (3):\r\n"), std::string::npos) << text;
    for (const report_row& row : rows) EXPECT_NE(text.find("  " + row.source), std::string::npos) << row.source;
    EXPECT_NE(text.find("    target: " + target + "\\report\\co_lon.txt\r\n"), std::string::npos) << text;
}

// A record named "." that its folder does not own: the file is copied under a
// mapped name, and the report window says it came from a damaged folder.
TEST_F(copy_report_window_test, names_a_file_copied_from_a_damaged_folder) {
    mode = program_mode::modern;
    open_images({test_env::native_path(report_file("strays.img"))}, frame_visibility::shown);
    HTREEITEM folder = child(expand_path({"Harddisk0_Partition1"}), "strays");
    ASSERT_NE(folder, nullptr);
    focus(tree());
    const std::string target = fresh_c_folder("copy_report_strays");
    std::vector<report_row> rows;
    const std::vector<std::string> others = copy_to_report_window(folder, target, {}, [&](HWND window) {
        rows = rows_of(window);
        copy_ui_test::save_picture(window, "copy_report_window_stray");
    });
    EXPECT_EQ(others, std::vector<std::string>{}) << "no box during the copy";
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(copy_test::read_file(target + "\\strays\\_"), "stray\n");
    EXPECT_EQ(copy_test::read_file(target + "\\strays\\file.txt"), "file\n");
    std::map<std::string, report_row> by_kind;
    for (const report_row& row : rows) by_kind[row.what] = row;
    ASSERT_EQ(by_kind.size(), 2u) << rows.size() << " rows";
    const report_row& damaged = by_kind["Copied from a damaged folder"];
    EXPECT_EQ(damaged.source, "strays\\.");
    EXPECT_NE(damaged.reason.find("A record named '.' (inode "), std::string::npos) << damaged.reason;
    EXPECT_NE(damaged.reason.find("is not the directory's own"), std::string::npos) << damaged.reason;
    const report_row& mapped = by_kind["Name mapped for the target"];
    EXPECT_EQ(mapped.source, "strays\\.");
    EXPECT_EQ(mapped.target, "strays\\_");
}

// A file already in the target: the frame's modern copy asks in plain words under
// the program's caption; Enter keeps the old file, and the report says so.
TEST_F(copy_report_window_test, a_file_already_in_the_target_is_asked_about_and_enter_keeps_it) {
    mode = program_mode::modern;
    open_images({test_env::native_path(report_file("report.img"))}, frame_visibility::shown);
    HTREEITEM folder = child(expand_path({"Harddisk0_Partition1"}), "report");
    ASSERT_NE(folder, nullptr);
    focus(tree());
    const std::string target = fresh_c_folder("copy_report_existing");
    std::filesystem::create_directories(target + "\\report");
    copy_test::write_file(target + "\\report\\plain.txt", "old\n");
    std::string prompt_text, prompt_owner;
    int prompt_focus = -1;
    std::vector<report_row> rows;
    std::vector<std::string> others;
    {
        copy_ui_test::script_thread answer([&] {
            HWND prompt = copy_ui_test::wait_for_own_window(kit::notice_caption, 60000);
            ASSERT_NE(prompt, nullptr) << "the overwrite prompt";
            wchar_t text[2048] = {};
            GetDlgItemTextW(prompt, IDC_OVERWRITE_TEXT, text, 2048);
            prompt_text = utf8_of(text);
            prompt_owner = copy_ui_test::text_of(GetWindow(prompt, GW_OWNER));
            prompt_focus = copy_ui_test::focused_control(prompt);
            copy_ui_test::save_picture(prompt, "frame_modern_overwrite_prompt");
            copy_ui_test::press_enter(prompt);
            EXPECT_TRUE(copy_ui_test::wait_until_gone(prompt));
        });
        others =
            copy_to_report_window(folder, target, {kit::notice_caption}, [&](HWND window) { rows = rows_of(window); });
    }
    EXPECT_EQ(others, std::vector<std::string>{});
    EXPECT_EQ(reports, std::vector<std::string>{});
    EXPECT_EQ(prompt_text.rfind("The folder \"" + target + "\\report\" already has a file named \"plain.txt\".\n\n", 0),
              0u)
        << prompt_text;
    EXPECT_NE(prompt_text.find("\nExisting file: 4 bytes, modified "), std::string::npos) << prompt_text;
    EXPECT_NE(prompt_text.find("\nFile being copied: 6 bytes, modified "), std::string::npos) << prompt_text;
    EXPECT_EQ(prompt_owner, "Copying ...");
    EXPECT_EQ(prompt_focus, IDC_OVERWRITE_NO);
    EXPECT_EQ(copy_test::read_file(target + "\\report\\plain.txt"), "old\n");
    EXPECT_EQ(copy_test::read_file(target + "\\report\\folder\\inner.txt"), "inner\n") << "the rest is copied";
    std::map<std::string, report_row> by_kind;
    for (const report_row& row : rows) by_kind[row.what] = row;
    ASSERT_EQ(by_kind.count("Skipped, the target existed"), 1u) << rows.size() << " rows";
    EXPECT_EQ(by_kind["Skipped, the target existed"].source, "report\\plain.txt");
}

}  // namespace
