// Modern mode's search box, typed path and Back and Forward in the real frame,
// driven as a user drives them: keys from xdotool, clicks on the toolbar, the
// results checked against find -iname on the volume's read-only mount.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "kit/ole_apartment.h"
#include "resources/resource_ids.h"
#include "tests/support/test_env.h"
#include "tests/views/win32/received_files.h"
#include "tests/views/win32/selection_fixture.h"

namespace {

// Opens a disk image in the modern-mode frame, types and clicks at it through xdotool, and
// compares the list, status bar, tree and address field with expected values, many of them read
// from text files beside the images. The test body runs on the window's thread, so keys() starts
// its script on a worker and serves messages until it ends. Each test calls open_search_image
// first, because it sets the volume and label that later steps rely on. A search takes search_for,
// then wait_for_search_end, and only then are the rows read.
std::string search_file(const std::string& name) { return test_env::fixture_file("views_search", name); }

// A file that cannot be opened gives an empty vector, and so .at(0) on the result throws instead
// of reading a line that is not there.
std::vector<std::string> lines_of(const std::string& name) {
    std::string path = search_file(name);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Drops the drive and turns the slashes: "Z:\tmp\a.done" becomes "/tmp/a.done". The rest is taken
// as a path from the host's root.
std::string unix_path_of(const std::string& windows_path) {
    std::string path = windows_path.size() > 2 && windows_path[1] == ':' ? windows_path.substr(2) : windows_path;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Runs a host command line (xdotool) through /bin/sh and waits for the file it
// touches at its end: Wine gives no exit code for host programs.
bool run_host_script(const std::string& script) {
    // The process id and this counter give each run a marker of its own, so one left by a script
    // that ended after its timeout is not taken for the next one's.
    static int runs = 0;
    const std::string done = test_env::tmp_dir() + "\\search-script-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++runs) + ".done";
    // The touch follows a semicolon, so it runs whatever the script's own result was: true from
    // this function means the script ended, not that it succeeded. The script stands between
    // double quotes and may therefore use single quotes, but no double quotes.
    std::string line = "/bin/sh -c \"" + script + "; touch '" + unix_path_of(done) + "'\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Looks for the marker every 50 ms, for about 30 seconds. It sleeps without serving messages,
    // so it belongs on the worker of while_serving, never on the window's thread.
    for (int waited = 0; waited < 30000; waited += 50) {
        if (GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileA(done.c_str());
            return true;
        }
        Sleep(50);
    }
    return false;
}

class search_window : public selection_fixture {
protected:
    search_window() { mode = program_mode::modern; }
    // Closes here and not in the base's destructor, because by then the members of this class, the
    // OLE apartment among them, would already be destroyed.
    ~search_window() override { close(); }

    // The frame gets a fixed place, 900 pixels wide from the left edge of the screen, which leaves
    // the area to its right free for the drop target. The volume is taken as the first child of
    // the root, so its label need not be known beforehand.
    void open_search_image(const std::string& image = "search.img") {
        open_images({search_file(image)}, frame_visibility::shown);
        MoveWindow(frame->handle(), 0, 0, 900, 560, TRUE);
        run_until_idle();
        volume_ = child(root(), text_of(TreeView_GetChild(tree(), root())));
        select(volume_);
        label_ = text_of(volume_);
        take_keyboard();
    }
    // The X server's keyboard to the frame, as a click on it gives it (a window
    // shown and gone, as a drop target, may have taken it), then the tree focused.
    void take_keyboard() {
        // Aims 60 pixels in from the left end of the status bar at half its height. GetWindowRect
        // gives screen coordinates, which is what mousemove takes.
        RECT status{};
        GetWindowRect(frame->status(), &status);
        keys("mousemove " + std::to_string(status.left + 60) + " " + std::to_string((status.top + status.bottom) / 2) +
             " click 1");
        SetForegroundWindow(frame->handle());
        focus(tree());
    }

    // Keys as xdotool types them into the focused window, served meanwhile.
    void keys(const std::string& xdotool_arguments) {
        // Written by the worker and read after while_serving has joined it, so a plain bool is
        // enough.
        bool ran = false;
        while_serving([&] { ran = run_host_script("xdotool " + xdotool_arguments); });
        // A failed ASSERT leaves only this function; the calling test goes on with its next line.
        ASSERT_TRUE(ran);
    }
    void search_for(const std::string& words) {
        keys("key ctrl+f");
        // Checked before typing, since the words would otherwise go to whichever window has the
        // focus.
        ASSERT_EQ(GetFocus(), views->search_field()->handle());
        // The single quotes keep the shell from expanding * and ?, as in '*.txt report'. The words
        // themselves must not contain a single quote.
        keys("type --delay 20 '" + words + "'");
        keys("key Return");
    }
    // Runs on the window's thread and serves its messages between looks. A turn ends after 20 ms
    // or as soon as a message arrives, so the limit is 6000 turns, two minutes at most when
    // nothing arrives.
    void wait_for_search_end() {
        for (int waited = 0; views->search_running() && waited < 120000; waited += 20) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            shell_test::drain_messages();
        }
        EXPECT_FALSE(views->search_running());
        run_until_idle();
    }
    // Each row as its path inside the volume, from its Folder column and name.
    std::vector<std::string> found_paths() const {
        std::vector<std::string> paths;
        HWND list = frame->item_list();
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            // Column 1 holds the folder with the volume's label in front. With the label "VOL", a
            // row "a.txt" in "VOL/srv/x" becomes "srv/x/a.txt", and one in "VOL" itself becomes
            // "a.txt".
            std::string path = copy_ui_test::list_cell_text(list, i, 1);
            EXPECT_EQ(path.rfind(label_, 0), 0u) << path;
            path = path.size() > label_.size() ? path.substr(label_.size() + 1) + "/" : std::string();
            paths.push_back(path + copy_ui_test::list_cell_text(list, i, 0));
        }
        // Sorted because the list may show the rows in another order. The expected files are
        // compared as they stand, so their lines must be in this same byte order.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    // Gives the tree text of the current item, for a folder its last name only: "old" for
    // var/log/old. Where the whole path matters, use item_path.
    std::string current_path() const { return views->current_item() ? text_of(views->current_item()) : ""; }
    void save_screen(const std::string& name) const {
        shell_test::save_window_picture(frame->handle(), shell_test::output_folder("search-pictures") + "\\" + name);
    }
    // Selects the one row of this name, focused, in the list with the focus.
    void select_only(const std::string& name) {
        // Rows are found by name, so where two rows share a name only the first is selected. Use
        // it with names that occur once in the list.
        focus(frame->item_list());
        for (const std::string& row : list_names()) set_row_selected(row, row == name);
        // The row the keyboard acts on, as a click makes it.
        ListView_SetItemState(frame->item_list(), list_index_of(name), LVIS_FOCUSED, LVIS_FOCUSED);
        run_until_idle();
    }

    HTREEITEM volume_ = nullptr;
    std::string label_;
    kit::ole_apartment ole;
};

TEST_F(search_window, ctrl_f_and_words_list_what_find_iname_lists_and_esc_goes_back_to_the_folder) {
    open_search_image();
    struct row {
        const char* words;
        const char* found;
    };
    for (const row& r : {row{"report", "report_found.txt"}, row{"img_00?5.jpg", "wildcard_found.txt"},
                         row{"*.txt report", "two_words_found.txt"}}) {
        SCOPED_TRACE(r.words);
        search_for(r.words);
        wait_for_search_end();
        EXPECT_EQ(found_paths(), lines_of(r.found));
        const std::vector<std::string> expected = lines_of(r.found);
        // Both numbers come from the fixture files: the count of expected rows, and the first line
        // of search_count.txt as the text for what was searched.
        EXPECT_EQ(status_part(0), std::to_string(expected.size()) + " items found in " +
                                      lines_of("search_count.txt").at(0) + " searched");
        if (std::string(r.words) == "report") save_screen("search_finished.bmp");
        // Takes the focus out of the search box, so that the next ctrl+f has to bring it back
        // there.
        focus(tree());
    }
    // From My Computer every volume is searched.
    select(root());
    focus(tree());
    search_for("report");
    wait_for_search_end();
    // Only one image is open, so a search from the root must give the same rows and the same total
    // as the one from the volume.
    EXPECT_EQ(found_paths(), lines_of("report_found.txt"));
    EXPECT_EQ(status_part(0), std::to_string(lines_of("report_found.txt").size()) + " items found in " +
                                  lines_of("search_count.txt").at(0) + " searched");
    // Makes the volume the current folder again, which is the one Esc is then expected to show.
    select(volume_);
    focus(tree());

    // Esc in the box: the folder is shown again, in its own columns.
    keys("key F3");
    keys("key Escape");
    run_until_idle();
    EXPECT_EQ(current_path(), label_);
    EXPECT_EQ(list_names().size(), 5u) << "the volume's root: etc, home, lost+found, srv, var";
    EXPECT_EQ(shell_test::window_text(views->search_field()->handle()), "");
    EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(search_window, results_open_copy_and_show_properties_as_rows_of_their_folders) {
    ASSERT_TRUE(ole.ready());
    open_search_image();
    search_for("report");
    wait_for_search_end();

    // Properties name the row's own folder.
    select_only("Q1_Report.txt");
    // The command is only posted here. It is handled once while_serving takes messages, when the
    // worker can already wait for the sheet.
    post_command(ID_PROPERTIES);
    while_serving([&] {
        HWND sheet = wait_for_sheet("Q1_Report.txt");
        // Leaves the lambda and not the test: the script counts as done, while_serving returns and
        // the lines after it still run.
        ASSERT_NE(sheet, nullptr);
        HWND page = sheet_page(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_NE(copy_ui_test::control_text(page, IDC_PAGE_LOCATION).find("home/ann/Documents/reports"),
                  std::string::npos)
            << copy_ui_test::control_text(page, IDC_PAGE_LOCATION);
        copy_ui_test::click(sheet, IDOK);
        EXPECT_TRUE(copy_ui_test::wait_until_gone(sheet));
    });

    // Ctrl+C puts the row's own bytes on the clipboard, as a paste receives them.
    select_only("q2-report.PDF");
    post_command(ID_EDIT_COPY);
    // The copy command was posted as well, so it must be handled before the clipboard is read.
    run_until_idle();
    kit::com_ptr<IDataObject> pasted;
    ASSERT_EQ(OleGetClipboard(pasted.put()), S_OK);
    const std::wstring received = wide_of(test_env::tmp_dir() + "\\search-received", CP_UTF8);
    CreateDirectoryW(received.c_str(), nullptr);
    // Removes the file of an earlier run, so the bytes compared below can only come from this
    // paste.
    DeleteFileW((received + L"\\q2-report.PDF").c_str());
    EXPECT_EQ(write_offered_files(pasted.get(), received), "");
    std::ifstream copied(unix_path_of(utf8_of(received)) + "/q2-report.PDF");
    std::string bytes((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "q2\n");

    // A row dragged with the mouse onto a drop target arrives with its own bytes.
    const std::wstring dropped = wide_of(test_env::tmp_dir() + "\\search-dropped", CP_UTF8);
    CreateDirectoryW(dropped.c_str(), nullptr);
    DeleteFileW((dropped + L"\\Q1_Report.txt").c_str());
    {
        // Starts at 920, right of the frame's edge at 900, so the two do not overlap. The drop
        // point 1080, 240 is the middle of this rectangle. The block ends the target before the
        // keyboard is taken back.
        test_drop_target target(dropped, RECT{920, 120, 1240, 360});
        ASSERT_TRUE(target.registered());
        select_only("Q1_Report.txt");
        RECT r{};
        ListView_GetItemRect(frame->item_list(), list_index_of("Q1_Report.txt"), &r, LVIR_ICON);
        POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(frame->item_list(), &from);
        const POINT to{1080, 240};
        bool dragged = false;
        while_serving([&] {
            const std::string step = " sleep 0.2 mousemove ";
            // One xdotool call makes the whole drag, so the button stays down from the icon to the
            // target. The moves by 6 and then 30 pixels come first because a list starts a drag
            // only after the pointer has moved some way with the button held.
            dragged = run_host_script(
                "xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1" + step +
                std::to_string(from.x + 6) + " " + std::to_string(from.y + 6) + step + std::to_string(from.x + 30) +
                " " + std::to_string(from.y + 20) + step + std::to_string(to.x) + " " + std::to_string(to.y) + step +
                std::to_string(to.x + 4) + " " + std::to_string(to.y + 4) + " sleep 0.3 mouseup 1");
            // The drop itself is read on the window's thread, which while_serving keeps running,
            // while the worker waits here for up to about 10 seconds.
            for (int waited = 0; waited < 10000 && target.drops() == 0; waited += 50) Sleep(50);
        });
        ASSERT_TRUE(dragged);
        EXPECT_EQ(target.drops(), 1);
        EXPECT_EQ(target.drop_error(), "");
    }
    take_keyboard();
    std::ifstream arrived(unix_path_of(utf8_of(dropped)) + "/Q1_Report.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(arrived)), std::istreambuf_iterator<char>()), "q1\n");

    // A folder row opens where it lies.
    select_only("Reporting");
    PostMessageW(frame->item_list(), WM_KEYDOWN, VK_RETURN, 1);
    run_until_idle();
    EXPECT_EQ(current_path(), "Reporting");
    EXPECT_EQ(list_names(), std::vector<std::string>{"summary.txt"});

    // Back returns to the search, Open containing folder goes to the row's folder with it selected.
    keys("key alt+Left");
    wait_for_search_end();
    EXPECT_EQ(found_paths(), lines_of("report_found.txt"));
    select_only("report.2.gz");
    post_command(ID_OPEN_CONTAINING_FOLDER);
    run_until_idle();
    EXPECT_EQ(current_path(), "old");
    // The check above sees only the name "old"; this one makes sure it is the folder below
    // var/log.
    EXPECT_EQ(views->tree()->item_path(views->current_item()), label_ + "/var/log/old/");
    const int selected = ListView_GetNextItem(frame->item_list(), -1, LVNI_SELECTED);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(list_names().at(static_cast<std::size_t>(selected)), "report.2.gz");
    // GetNextItem gave the first selected row; the count rules out that others are selected too.
    EXPECT_EQ(ListView_GetSelectedCount(frame->item_list()), 1u);
    EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(search_window, a_damaged_folder_is_named_once_in_the_status_bar_and_skipped) {
    open_search_image("damaged.img");
    search_for("report");
    wait_for_search_end();
    std::vector<std::string> expected = lines_of("report_found.txt");
    // Only the file inside the damaged folder is taken off the list. All other matches must still
    // appear, which shows that the search went on past that folder.
    std::erase(expected, "srv/damaged/report_inside.txt");
    EXPECT_EQ(found_paths(), expected);
    const std::string status = status_part(0);
    EXPECT_NE(status.find("'" + label_ + "/srv/damaged' could not be read"), std::string::npos) << status;
    EXPECT_EQ(status.find("more"), std::string::npos) << status;
    EXPECT_EQ(notices, std::vector<std::string>{});
}

TEST_F(search_window, esc_stops_a_search_of_200000_names_at_once_and_the_window_answers_meanwhile) {
    open_search_image("big.img");
    keys("key ctrl+f");
    // Types without Return. The script below presses it, so that the worker can watch the search
    // from its beginning.
    keys("type f0");
    HWND list = frame->item_list();
    std::string during;
    int rows_at_esc = 0;
    std::string after;
    LRESULT answered = 0;
    // The window serves this thread while the script acts as the user and as
    // the system asking whether the window hangs.
    while_serving([&] {
        // Calls run_host_script and not keys(), which would start a second while_serving from the
        // worker, where the window's messages do not arrive.
        if (!run_host_script("xdotool key Return")) return;
        const auto status = [&] {
            char text[256] = {};
            SendMessageA(frame->status(), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
            return std::string(text);
        };
        // Waits for the first row, so that Esc falls into a search that has begun to deliver.
        for (int waited = 0; waited < 60000 && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0; waited += 20) Sleep(20);
        DWORD_PTR answer = 0;
        // Returns 0 when the window does not answer within 5 seconds or counts as hung. The
        // variable also stays 0 if the script gave up earlier, so the test fails then too.
        answered = SendMessageTimeoutW(frame->handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        Sleep(300);
        during = status();
        save_screen("search_in_progress.bmp");
        rows_at_esc = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        run_host_script("xdotool key Escape");
        // The search counts as stopped once the status text no longer begins with "Searching";
        // what stands there then is kept for the check at the end.
        for (int waited = 0; waited < 60000 && status().rfind("Searching", 0) == 0; waited += 20) Sleep(20);
        after = status();
    });
    EXPECT_NE(answered, 0) << "the window did not answer while it searched";
    EXPECT_EQ(during.rfind("Searching... ", 0), 0u) << during;
    EXPECT_GT(rows_at_esc, 0);
    EXPECT_LT(rows_at_esc, 200000) << "the search had ended before Esc";
    EXPECT_FALSE(views->search_running());
    run_until_idle();
    EXPECT_EQ(current_path(), label_);
    EXPECT_EQ(list_names().size(), 201u) << "200 folders and lost+found";
    EXPECT_EQ(after, "201 object(s)");
}

TEST_F(search_window, a_typed_path_goes_there_and_a_wrong_one_names_the_part_not_found) {
    open_search_image();
    // The address field is looked up as a sibling of the combo box, under their common parent.
    HWND field = GetDlgItem(GetParent(combo()), IDC_ADDRESS_FIELD);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(shell_test::window_text(field), label_);
    struct row {
        std::string typed;
        const char* shown;  // the folder then shown
        std::string notice;
    };
    // The order matters: the second row leaves "log" shown, and the two wrong paths after it must
    // not move away from there.
    const row rows[] = {
        {label_ + "\\home\\ann\\Documents\\", "Documents", ""},
        {"Harddisk0_Partition1/var/log", "log", ""},
        {label_ + "/home/ann/Nothing/deeper", "log", "There is no folder 'Nothing' in '" + label_ + "/home/ann'."},
        {"nosuchvolume/home", "log", "There is no volume called 'nosuchvolume' on this computer."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        // Without this, a notice from one row would still be counted in the next.
        notices.clear();
        keys("key alt+d");
        ASSERT_EQ(GetFocus(), field);
        keys("type --delay 10 '" + r.typed + "'");
        keys("key Return");
        run_until_idle();
        EXPECT_EQ(current_path(), r.shown);
        if (r.notice.empty()) {
            EXPECT_EQ(notices, std::vector<std::string>{});
            // item_path ends in a slash and the field's text does not, so one is added. This also
            // shows that the field is rewritten after a move: the first row was typed with
            // backslashes.
            EXPECT_EQ(views->tree()->item_path(views->current_item()), shell_test::window_text(field) + "/");
        } else {
            EXPECT_EQ(notices, std::vector<std::string>{r.notice});
            EXPECT_EQ(shell_test::window_text(field), r.typed) << "the typed text is kept";
        }
    }
    save_screen("typed_path.bmp");
}

TEST_F(search_window, back_and_forward_buttons_walk_the_history_and_are_enabled_by_it) {
    open_search_image();
    HWND bar = GetParent(combo());
    const auto enabled = [&](int command) {
        // Lets pending messages be handled first, so the state read is the one after the last
        // move.
        run_until_idle();
        return SendMessageW(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) != 0;
    };
    const auto click = [&](int command) {
        RECT r{};
        // TB_GETRECT finds the button by its command id and answers in the toolbar's own
        // coordinates, so the middle is converted to the screen for xdotool.
        ASSERT_TRUE(SendMessageW(bar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&r)));
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(bar, &at);
        keys("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
        run_until_idle();
    };
    // From My Computer to the volume at the start; then two folders and a search.
    EXPECT_TRUE(enabled(ID_GO_BACK));
    EXPECT_FALSE(enabled(ID_GO_FORWARD));
    select(expand_path({label_, "home"}));
    select(expand_path({label_, "home", "ann"}));
    // The history now holds five places: My Computer, the volume, home, ann and this search.
    search_for("img_000");
    wait_for_search_end();
    EXPECT_EQ(list_names().size(), 9u);
    click(ID_GO_BACK);
    EXPECT_EQ(current_path(), "ann");
    EXPECT_FALSE(views->list()->shows_found());
    EXPECT_TRUE(enabled(ID_GO_FORWARD));
    click(ID_GO_BACK);
    EXPECT_EQ(current_path(), "home");
    focus(tree());
    keys("key alt+Right");
    EXPECT_EQ(current_path(), "ann");
    click(ID_GO_FORWARD);
    // Going forward to a search can set it running again, so its rows are counted only after it
    // has ended.
    wait_for_search_end();
    EXPECT_TRUE(views->list()->shows_found());
    EXPECT_EQ(list_names().size(), 9u);
    EXPECT_FALSE(enabled(ID_GO_FORWARD));
    save_screen("history_buttons.bmp");
    // Four steps lead from the search over ann, home and the volume to My Computer, the first
    // place, where Back must be disabled.
    for (int back = 0; back < 4; ++back) click(ID_GO_BACK);
    EXPECT_EQ(text_of(views->current_item()), my_computer_text);
    EXPECT_FALSE(enabled(ID_GO_BACK));
}

}  // namespace
